#pragma once

// Helpers shared by the whole-window tests of the library screen.

#include "core/di/service_registry.h"
#include "core/enums/user_role.h"
#include "core/services/current_session_service.h"
#include "support/test_support.h"
#include "support/window_test_rig.h"

#include <QQuickItem>
#include <QStringList>
#include <QTest>

#include <functional>

namespace LibraryScreen {

// The texts of every visible item at or below `item`, in tree order.
inline void collectTexts(QQuickItem* item, QStringList& texts) {
    if (!item || !item->isVisible()) {
        return;
    }
    const QVariant text = item->property("text");
    if (text.isValid() && !text.toString().isEmpty()) {
        texts.append(text.toString());
    }
    for (QQuickItem* child : item->childItems()) {
        collectTexts(child, texts);
    }
}

inline QStringList visibleTexts(QQuickItem* item) {
    QStringList texts;
    collectTexts(item, texts);
    return texts;
}

// The first item at or below `item` that satisfies `match`, through the visual tree.
inline QQuickItem* findBelow(QQuickItem* item, const std::function<bool(QQuickItem*)>& match) {
    if (!item) {
        return nullptr;
    }
    if (match(item)) {
        return item;
    }
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findBelow(child, match)) {
            return found;
        }
    }
    return nullptr;
}

// The visible button labelled `text` inside `item` (the error and empty views name none).
inline QQuickItem* findButton(QQuickItem* item, const QString& text) {
    return findBelow(item, [&text](QQuickItem* candidate) {
        return candidate->inherits("QQuickAbstractButton") && candidate->isVisible() &&
               candidate->property("text").toString() == text;
    });
}

inline QQuickItem* findNamedBelow(QQuickItem* item, const QString& name) {
    return findBelow(item,
                     [&name](QQuickItem* candidate) { return candidate->objectName() == name; });
}

// Signs in against the server the registry talks to and makes the account current.
inline bool signIn(UserRole role, const QString& login, const QString& password) {
    return WindowTestRig::signIn(SeededAccount{role, login, password});
}

} // namespace LibraryScreen
