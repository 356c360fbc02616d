#pragma once

#include "core/platform/clipboard.h"
#include "core/platform/local_notifications.h"
#include "core/platform/open_panel.h"
#include "core/platform/save_panel.h"
#include "core/platform/url_opener.h"
#include "core/platform/web_view.h"
#include "core/state/provider.h"

// The host's URL opener, web view and system notifications. The program's entry binds the host's
// bridges and tests bind their own; reading one that nobody bound throws std::logic_error.
extern const Provider<UrlOpener> urlOpenerProvider;
extern const Provider<WebView> webViewProvider;
extern const Provider<LocalNotifications> localNotificationsProvider;

// The host's save and open panels and clipboard, bound the same way.
extern const Provider<SavePanel> savePanelProvider;
extern const Provider<OpenPanel> openPanelProvider;
extern const Provider<Clipboard> clipboardProvider;
