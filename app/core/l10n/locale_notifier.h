#pragma once

#include "core/state/notifier.h"
#include "core/state/provider.h"

#include <QLocale>

class LocaleStorage;

// The interface language of the running program, starting from the one read at start-up.
class LocaleNotifier final : public Notifier<QLocale> {
    Q_OBJECT

public:
    // A supported locale becomes the state as it is (region included) and is stored for the
    // next start; an unsupported one changes nothing.
    void setLocale(const QLocale& locale);

protected:
    QLocale build(Ref& ref) override;

private:
    LocaleStorage* m_storage = nullptr;
};

extern const Provider<LocaleNotifier> localeProvider;
