// The forward target page's conversation list with 10,000 conversations: each keystroke of a
// search and of its erasure narrows or widens the list in place. Prints `name value` lines:
// forward_filter_10k_ms (median per keystroke), forward_filter_10k_p99_ms, forward_model_resets.

#include "features/chat_forward/presentation/models/forward_target_list_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList words{QStringLiteral("Анна"),     QStringLiteral("王小明"),
                            QStringLiteral("Emily"),    QStringLiteral("Team"),
                            QStringLiteral("学习小组"), QStringLiteral("Проект")};
    QList<ForwardTargetListModel::Entry> entries;
    for (int i = 0; i < 10000; ++i) {
        ForwardTargetListModel::Entry entry;
        entry.conversationId = QStringLiteral("c2c_u%1").arg(i);
        entry.title = words.at(i % words.size()) + QStringLiteral(" %1").arg(i);
        entries.append(entry);
    }
    ForwardTargetListModel model;
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    model.setEntries(entries);

    // Typing "emily 12", then erasing it, three times over.
    const QString typed = QStringLiteral("emily 12");
    QList<double> times;
    for (int round = 0; round < 3; ++round) {
        QStringList steps;
        for (int n = 1; n <= typed.size(); ++n) {
            steps.append(typed.left(n));
        }
        for (int n = typed.size() - 1; n >= 0; --n) {
            steps.append(typed.left(n));
        }
        for (const QString& step : steps) {
            QElapsedTimer timer;
            timer.start();
            model.setSearch(step);
            times.append(timer.nsecsElapsed() / 1e6);
        }
    }
    std::sort(times.begin(), times.end());
    const double median = times.at(times.size() / 2);
    const double p99 = times.at(std::min<qsizetype>(times.size() - 1, times.size() * 99 / 100));
    std::printf("forward_filter_10k_ms %.3f\n", median);
    std::printf("forward_filter_10k_p99_ms %.3f\n", p99);
    std::printf("forward_model_resets %d\n", resets);
    return 0;
}
