// The toolkit's own texts follow the interface language: the file dialog that the real open panel
// bridge opens, and the context menu of its file name field, in Chinese, then Russian, then
// English, in one run. The type of pictures it offers is named in the same language.

#include "bridges/linux_open_panel.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/l10n/toolkit_translations.h"
#include "core/state/provider_container.h"
#include "support/qml_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <memory>

namespace {

QFileDialog* openFileDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

// Every text the dialog shows, mnemonics included, on its buttons and labels, and in its name
// field's context menu.
QStringList shownTexts(QFileDialog* dialog)
{
    QStringList texts;
    for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        texts << button->text();
    }
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        texts << label->text();
    }
    if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
        texts << types->currentText();
    }
    if (auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        const std::unique_ptr<QMenu> menu(nameField->createStandardContextMenu());
        for (const QAction* action : menu->actions()) {
            texts << action->text();
        }
    }
    return texts;
}

} // namespace

class TestToolkitTranslations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fileDialogFollowsTheInterfaceLanguage();
};

void TestToolkitTranslations::fileDialogFollowsTheInterfaceLanguage()
{
    struct Case {
        QLocale locale;
        QStringList wanted;
    };
    const QList<Case> cases{
        {QLocale(QLocale::Chinese, QLocale::China),
         {QStringLiteral("打开"), QStringLiteral("取消"), QStringLiteral("文件类型"),
          QStringLiteral("撤消"), QStringLiteral("图片 (*.png")}},
        {QLocale(QLocale::Russian, QLocale::Russia),
         {QStringLiteral("Открыть"), QStringLiteral("Отмена"), QStringLiteral("Типы файлов"),
          QStringLiteral("Отменить действие"), QStringLiteral("Изображения (*.png")}},
        {QLocale(QLocale::English, QLocale::UnitedStates),
         {QStringLiteral("Open"), QStringLiteral("Cancel"), QStringLiteral("Files of type"),
          QStringLiteral("Undo"), QStringLiteral("Images (*.png")}},
    };

    QmlHost host;
    host.container().read(toolkitTranslationsProvider);
    LinuxOpenPanel panel;
    for (const Case& languageCase : cases) {
        host.container().read(localeProvider).setLocale(languageCase.locale);
        // The catalogue changes on the container's next turn.
        QTRY_COMPARE(host.container().read(toolkitTranslationsProvider).installed(),
                     languageCase.locale.language() != QLocale::English);

        // As the composer's photo tool asks for pictures.
        const AppLocalizations& appTexts = lookupAppLocalizations(languageCase.locale);
        auto choice =
            panel.chooseFiles(appTexts.text(QStringLiteral("composerChoosePhotos")),
                              appTexts.text(QStringLiteral("openPanelImageFiles")), false);
        QFileDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openFileDialog()) != nullptr);
        const QString texts = shownTexts(dialog).join(QStringLiteral(" | "));
        for (const QString& wanted : languageCase.wanted) {
            QVERIFY2(texts.contains(wanted),
                     qPrintable(QStringLiteral("%1: no \"%2\" in %3")
                                    .arg(languageCase.locale.name(), wanted, texts)));
        }
        dialog->reject();
        QTRY_VERIFY(!openFileDialog());
    }
}

QTEST_MAIN(TestToolkitTranslations)
#include "tst_toolkit_translations.moc"
