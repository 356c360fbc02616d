#include "core/router/router_navigator.h"

RouterNavigator::RouterNavigator(QObject* parent)
    : QObject(parent)
{}

void RouterNavigator::setPages(QList<RoutePage> pages)
{
    if (pages == m_pages) {
        return;
    }
    m_pages = std::move(pages);
    Q_EMIT pagesChanged();
}

QVariantList RouterNavigator::pagesForView() const
{
    QVariantList pages;
    pages.reserve(m_pages.size());
    for (const RoutePage& page : m_pages) {
        pages.append(QVariantMap{{QStringLiteral("key"), page.key},
                                 {QStringLiteral("source"), page.source},
                                 {QStringLiteral("properties"), page.properties}});
    }
    return pages;
}
