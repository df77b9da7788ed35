/*
 * Hands an address to the desktop only if it parses strictly, has a host, and uses http or https;
 * any other address does nothing.
 */
#include "app/u_browse_url.h"

#include <QUrl>

#include "app/ui_dialogs.h"

void BrowseURL(const std::u16string& url) {
  const QUrl u(QString::fromStdU16String(url), QUrl::StrictMode);
  if (!u.isValid() || u.host().isEmpty()) return;
  const QString scheme = u.scheme().toLower();
  if (scheme != u"http" && scheme != u"https") return;
  Dialogs().OpenUrl(u);
}
