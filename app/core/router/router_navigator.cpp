/*
 * Stores a page list and signals only real changes.
 */
#include "core/router/router_navigator.h"

RouterNavigator::RouterNavigator(QObject* parent)
    : QObject(parent)
{}

void RouterNavigator::setPages(QList<RoutePage> pages)
{
    // Compares sources, properties and keys, in order.
    if (pages == m_pages) {
        return;
    }
    m_pages = std::move(pages);
    Q_EMIT pagesChanged();
}

QVariantList RouterNavigator::pagesForView() const
{
    return ::pagesForView(m_pages);
}
