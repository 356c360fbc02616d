#pragma once

#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The conversation action menu's content and place: its three entries for the conversation's
// state and the panel's top-left corner in window coordinates for the anchor (the tile) and the
// window size. The desktop window has no safe-area insets.
class ConversationListActionMenuState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QRectF anchor MEMBER m_anchor NOTIFY changed)
    Q_PROPERTY(QSizeF windowSize MEMBER m_windowSize NOTIFY changed)
    Q_PROPERTY(bool hasUnread MEMBER m_hasUnread NOTIFY changed)
    Q_PROPERTY(bool muted MEMBER m_muted NOTIFY changed)
    Q_PROPERTY(bool pinned MEMBER m_pinned NOTIFY changed)
    // Each entry as {"action", "textKey", "icon"}, in menu order.
    Q_PROPERTY(QVariantList items READ items NOTIFY changed)
    Q_PROPERTY(qreal panelX READ panelX NOTIFY changed)
    Q_PROPERTY(qreal panelY READ panelY NOTIFY changed)

public:
    static constexpr qreal kPanelWidth = 220;
    // The height the placement reckons with, whatever the panel's drawn height.
    static constexpr qreal kPanelPlacementHeight = 144;

    explicit ConversationListActionMenuState(QObject* parent = nullptr);

    QVariantList items() const;
    qreal panelX() const;
    qreal panelY() const;

Q_SIGNALS:
    void changed();

private:
    QRectF m_anchor;
    QSizeF m_windowSize;
    bool m_hasUnread = false;
    bool m_muted = false;
    bool m_pinned = false;
};
