/*
 * Runs the local server as a console program: settings come from the command line, the standard
 * areas are added to the server before it starts, and the event loop then serves until it ends.
 * Exit code 2 means unusable arguments, 1 a failed start.
 */
#include "localserver/core/local_server.h"
#include "localserver/core/localserver_areas.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("varmesh-localserver"));

    QString error;
    std::optional<localserver::ServerSettings> settings =
        localserver::ServerSettings::fromArguments(QCoreApplication::arguments(), &error);
    if (!settings) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }

    localserver::LocalServer server(*settings);
    localserver::addStandardAreas(server);
    if (!server.start(&error)) {
        std::fprintf(stderr, "varmesh-localserver: %s\n", qPrintable(error));
        return 1;
    }

    // Scripts and tests read these lines to find the server; keep their form.
    std::printf("varmesh-localserver listening on %s\n", qPrintable(server.baseUrl().toString()));
    if (server.devKeyWasGenerated())
        std::printf("varmesh-localserver dev key: %s\n", qPrintable(server.context().devKey()));
    std::printf("varmesh-localserver data directory: %s\n", qPrintable(settings->dataDir()));
    // Stdout into a pipe is block-buffered, so without the flush a waiting script would not see
    // the lines.
    std::fflush(stdout);

    return QCoreApplication::exec();
}
