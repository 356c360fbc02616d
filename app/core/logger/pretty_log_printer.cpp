/*
 * Lays a record out as a box whose optional sections (error, stack, time) each end in a divider,
 * with the message last, directly above the bottom border. Every line is coloured and reset on its
 * own, so the lines can be written one by one without colour leaking into the next. Nothing is
 * wrapped or cut: long text runs past the border's width.
 */
#include "core/logger/pretty_log_printer.h"

namespace {

constexpr QChar kTopLeft = u'┌';
constexpr QChar kBottomLeft = u'└';
constexpr QChar kMiddleLeft = u'├';
constexpr QChar kVertical = u'│';
constexpr QChar kDouble = u'─';
constexpr QChar kSingle = u'┄';

// The escape sequence that starts the level's colour in a 256-colour terminal. An empty result
// means no colouring, and format then leaves out the reset as well.
QString ansiColor(LogLevel level)
{
    switch (level) {
    case LogLevel::trace:
        return QStringLiteral("\x1b[38;5;244m");
    case LogLevel::debug:
        return QString();
    case LogLevel::info:
        return QStringLiteral("\x1b[38;5;12m");
    case LogLevel::warning:
        return QStringLiteral("\x1b[38;5;208m");
    case LogLevel::error:
        return QStringLiteral("\x1b[38;5;196m");
    case LogLevel::fatal:
        return QStringLiteral("\x1b[38;5;199m");
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new level is not handled.
    return QString();
}

// Each symbol carries its own trailing space, so a level without one leaves no gap before the
// message.
QString emoji(LogLevel level)
{
    switch (level) {
    case LogLevel::trace:
        return QString();
    case LogLevel::debug:
        return QStringLiteral("🐛 ");
    case LogLevel::info:
        return QStringLiteral("💡 ");
    case LogLevel::warning:
        return QStringLiteral("⚠️ ");
    case LogLevel::error:
        return QStringLiteral("⛔ ");
    case LogLevel::fatal:
        return QStringLiteral("👾 ");
    }
    return QString();
}

// Hours are neither padded nor wrapped at 24, while the other parts have fixed widths. For
// example, 3,725,000,042 µs gives 1 hour, 62 % 60 = 2 minutes, 3725 % 60 = 5 seconds and 42 µs:
// "1:02:05.000042".
QString elapsedText(std::chrono::microseconds elapsed)
{
    const qint64 total = elapsed.count();
    const qint64 hours = total / 3'600'000'000LL;
    const qint64 minutes = total / 60'000'000LL % 60;
    const qint64 seconds = total / 1'000'000LL % 60;
    const qint64 micros = total % 1'000'000LL;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .arg(micros, 6, 10, QLatin1Char('0'));
}

} // namespace

PrettyLogPrinter::PrettyLogPrinter(Settings settings)
    : m_settings(settings)
{}

QStringList PrettyLogPrinter::format(const LogRecord& record) const
{
    // The corner character takes one column: with the default lineLength of 100, 99 dashes follow
    // it.
    const int borderLength = m_settings.lineLength - 1;
    const QString topBorder = kTopLeft + QString(borderLength, kDouble);
    const QString middleBorder = kMiddleLeft + QString(borderLength, kSingle);
    const QString bottomBorder = kBottomLeft + QString(borderLength, kDouble);
    const QString color = m_settings.colors ? ansiColor(record.level) : QString();
    const QString reset = color.isEmpty() ? QString() : QStringLiteral("\x1b[0m");
    const QString symbol = m_settings.emojis ? emoji(record.level) : QString();

    QStringList lines;
    const auto add = [&](const QString& text) { lines.append(color + text + reset); };
    const auto addSection = [&](const QStringList& sectionLines, const QString& prefix) {
        for (const QString& line : sectionLines) {
            add(kVertical + QLatin1Char(' ') + prefix + line);
        }
        // Closing each section with the divider lets any of them be left out without a doubled or
        // missing line.
        add(middleBorder);
    };

    add(topBorder);
    // Tests whether an error was given, not whether it has text: an empty one still gets a section
    // with one blank row.
    if (record.error.isSet()) {
        addSection(record.error.text().split(u'\n'), QString());
    }
    const int frameCount =
        record.error.isSet() ? m_settings.errorMethodCount : m_settings.methodCount;
    // A count of 0 turns the section off and saves the work of resolving addresses to names.
    if (record.stackTrace && frameCount > 0) {
        const QStringList frames = record.stackTrace->describe(frameCount);
        // Without this check an empty stack would leave a divider with nothing above it.
        if (!frames.isEmpty()) {
            QStringList numbered;
            for (qsizetype i = 0; i < frames.size(); ++i) {
                // Padding the number to 5 columns lines the frames up: "#0" and "#10" both put the
                // function name in the sixth column.
                numbered.append(QStringLiteral("#%1").arg(i).leftJustified(5) + frames.at(i));
            }
            addSection(numbered, QString());
        }
    }
    if (m_settings.printTime) {
        addSection({record.time.toString(QStringLiteral("HH:mm:ss.zzz")) + QStringLiteral(" (+") +
                    elapsedText(record.sinceStart) + QLatin1Char(')')},
                   QString());
    }
    // Splitting keeps the left border on every row of a multi-line message, and the symbol is
    // repeated on each. An empty message still gives one row.
    for (const QString& line : record.message.split(u'\n')) {
        add(kVertical + QLatin1Char(' ') + symbol + line);
    }
    add(bottomBorder);
    return lines;
}
