/*
 * Walks a Qt Quick item tree to collect the rectangles that actually paint something, so a loading
 * skeleton can draw placeholders in their place. Walker visits the tree depth first and narrows a
 * clip rectangle at each clipping item. It records text and box shapes in the root's coordinates,
 * then drops near-duplicate boxes and marks boxes that contain other shapes as backdrops.
 * SkeletonOutline runs a Walker when its content or active flag changes. While active, it connects
 * the notify signals of every walked item's watched properties to a queued refresh, and it drops
 * and rebuilds those connections on every walk.
 */
#include "core/widgets/skeleton_outline.h"

#include <QColor>
#include <QJSValue>
#include <QMetaMethod>
#include <QSet>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Enough for any page of the application; a runaway tree stops here instead of stalling a frame.
constexpr qsizetype maximumShapes = 2000;
// Boxes whose edges all lie this close are one box drawn in layers (a card and its shadows).
constexpr qreal sameBoxTolerance = 4.0;

// Properties whose change moves, resizes, shows or hides a shape.
constexpr const char* watchedProperties[] = {
    "x",       "y",       "width",        "height",        "visible",
    "opacity", "clip",    "contentWidth", "contentHeight", "effectiveHorizontalAlignment",
    "text",    "children"};

// Text items are recognised by class name, so they become text lines rather than boxes even though
// they have contents.
bool isTextItem(const QQuickItem* item) {
    return item->inherits("QQuickText") || item->inherits("QQuickTextInput") ||
           item->inherits("QQuickTextEdit");
}

// A rectangle with neither fill nor border paints nothing, although it has contents.
bool isBlankRectangle(const QQuickItem* item) {
    if (!item->inherits("QQuickRectangle")) {
        return false;
    }
    if (item->property("color").value<QColor>().alpha() > 0) {
        return false;
    }
    const QJSValue gradient = item->property("gradient").value<QJSValue>();
    // A gradient counts when it is a non-null object or a nonzero number. Any other value leaves
    // the rectangle unfilled.
    if (gradient.isQObject() ? gradient.toQObject() != nullptr
                             : gradient.isNumber() && gradient.toInt() != 0) {
        return false;
    }
    const auto* border = item->property("border").value<QObject*>();
    // Blank needs the border to be invisible too: no border object, a width of zero or less, or a
    // fully transparent border color.
    return border == nullptr || border->property("width").toReal() <= 0 ||
           border->property("color").value<QColor>().alpha() == 0;
}

bool drawsBox(const QQuickItem* item) {
    return (item->flags() & QQuickItem::ItemHasContents) && !isTextItem(item) &&
           !isBlankRectangle(item);
}

// For example, (0,0,100,50) and (2,-3,99,52) match: their edges differ by 2, 3, 1 and 1, all
// within 4.
bool isSameBox(const QRectF& a, const QRectF& b) {
    return std::abs(a.left() - b.left()) <= sameBoxTolerance &&
           std::abs(a.top() - b.top()) <= sameBoxTolerance &&
           std::abs(a.right() - b.right()) <= sameBoxTolerance &&
           std::abs(a.bottom() - b.bottom()) <= sameBoxTolerance;
}

// Outer must contain inner with one unit of slack, and inner must cover less than 90% of outer's
// area. A 100x100 box holds a 90x90 one (8100 < 9000) but not a 95x95 one (9025), so a
// near-identical layer is not taken as content.
bool holds(const QRectF& outer, const QRectF& inner) {
    return outer.adjusted(-1, -1, 1, 1).contains(inner) &&
           inner.width() * inner.height() < 0.9 * outer.width() * outer.height();
}

class Walker {
public:
    using Watch = std::function<void(QQuickItem*)>;

    Walker(QQuickItem* root, Watch watch)
        : m_root(root)
        , m_watch(std::move(watch)) {}

    QList<SkeletonOutline::Shape> run() {
        if (m_watch) {
            m_watch(m_root);
        }
        // A clip so large that it never cuts anything, used for items that have no clipping
        // ancestor.
        const QRectF everywhere(-1e9, -1e9, 2e9, 2e9);
        // The root is watched but never added itself; only its descendants produce shapes.
        for (QQuickItem* child : m_root->childItems()) {
            visit(child, everywhere);
        }
        return finish();
    }

private:
    void add(QQuickItem* item, QRectF local, const QRectF& clip, bool text) {
        // Clip is kept in root coordinates, so the item rect is mapped there before intersecting.
        // A shape that is thinner or shorter than one unit after clipping is dropped.
        const QRectF rect = item->mapRectToItem(m_root, local).intersected(clip);
        if (rect.width() < 1 || rect.height() < 1) {
            return;
        }
        SkeletonOutline::Shape shape;
        shape.rect = rect;
        shape.text = text;
        if (!text && item->inherits("QQuickRectangle")) {
            // Only rectangles carry a radius; every other shape keeps the default of -1.
            shape.radius = item->property("radius").toReal();
        }
        m_shapes.append(shape);
    }

    void visit(QQuickItem* item, QRectF clip) {
        // Watching comes before the visibility checks, so a change to a hidden item's visible or
        // opacity property still triggers a walk that can then include it.
        if (m_watch) {
            m_watch(item);
        }
        // Hidden, fully transparent or skeletonIgnored items are skipped together with their whole
        // subtree. Once maximumShapes is reached, every remaining item returns here.
        if (!item->isVisible() || item->opacity() <= 0 || m_shapes.size() >= maximumShapes ||
            item->property("skeletonIgnored").toBool()) {
            return;
        }
        const QRectF own(0, 0, item->width(), item->height());
        if (item->clip()) {
            // Clip is a by-value copy, so narrowing it affects only this item and its subtree,
            // never its siblings.
            clip = clip.intersected(item->mapRectToItem(m_root, own));
        }
        if (isTextItem(item)) {
            // The laid-out text, placed by its alignment; text fields also draw their frame and
            // placeholder as children, walked below.
            if (!item->property("text").toString().isEmpty()) {
                // Intersecting with the item's own box clamps text that overflows the item.
                add(item, item->boundingRect().intersected(own), clip, true);
            }
        } else if (drawsBox(item)) {
            add(item, own, clip, false);
        }
        for (QQuickItem* child : item->childItems()) {
            visit(child, clip);
        }
    }

    QList<SkeletonOutline::Shape> finish() {
        QList<SkeletonOutline::Shape> kept;
        kept.reserve(m_shapes.size());
        for (const auto& shape : std::as_const(m_shapes)) {
            // Walk order is pre-order, so the first of any group of near-same boxes is kept,
            // usually the outermost. Text shapes are never merged.
            const bool copy = !shape.text && std::any_of(kept.cbegin(), kept.cend(), [&](auto& k) {
                return !k.text && isSameBox(k.rect, shape.rect);
            });
            if (!copy) {
                kept.append(shape);
            }
        }
        for (auto& shape : kept) {
            if (shape.text) {
                continue;
            }
            // Each kept box is compared with every other kept shape, text included, so a field
            // frame around its text becomes a backdrop.
            shape.backdrop = std::any_of(kept.cbegin(), kept.cend(), [&](const auto& other) {
                return &other != &shape && holds(shape.rect, other.rect);
            });
        }
        return kept;
    }

    QQuickItem* m_root;
    Watch m_watch;
    QList<SkeletonOutline::Shape> m_shapes;
};

} // namespace

SkeletonOutline::SkeletonOutline(QObject* parent)
    : QObject(parent) {}

SkeletonOutline::~SkeletonOutline() {
    stopWatching();
}

QVariantList SkeletonOutline::shapes() const {
    QVariantList list;
    list.reserve(m_shapes.size());
    for (const auto& shape : m_shapes) {
        list.append(QVariantMap{{QStringLiteral("x"), shape.rect.x()},
                                {QStringLiteral("y"), shape.rect.y()},
                                {QStringLiteral("width"), shape.rect.width()},
                                {QStringLiteral("height"), shape.rect.height()},
                                {QStringLiteral("radius"), shape.radius},
                                {QStringLiteral("text"), shape.text},
                                {QStringLiteral("backdrop"), shape.backdrop}});
    }
    return list;
}

void SkeletonOutline::setContent(QQuickItem* content) {
    if (m_content == content) {
        return;
    }
    m_content = content;
    Q_EMIT contentChanged();
    restart();
}

void SkeletonOutline::setActive(bool active) {
    if (m_active == active) {
        return;
    }
    m_active = active;
    Q_EMIT activeChanged();
    restart();
}

QList<SkeletonOutline::Shape> SkeletonOutline::outline(QQuickItem* content) {
    return content ? Walker(content, {}).run() : QList<Shape>{};
}

// Every restart drops the old connections. When inactive or without content, shapes are cleared,
// and shapesChanged is emitted only if some existed.
void SkeletonOutline::restart() {
    stopWatching();
    if (m_active && m_content) {
        refresh();
    } else if (!m_shapes.isEmpty()) {
        // Nothing is drawn or watched while the content is shown.
        m_shapes.clear();
        Q_EMIT shapesChanged();
    }
}

void SkeletonOutline::scheduleRefresh() {
    // One queued refresh per turn, however many watched signals fire. refresh clears the flag.
    if (m_refreshQueued) {
        return;
    }
    m_refreshQueued = true;
    // Coalesces a whole layout pass into one walk on the next turn.
    QMetaObject::invokeMethod(this, &SkeletonOutline::refresh, Qt::QueuedConnection);
}

void SkeletonOutline::refresh() {
    // Cleared first, so any change signalled after this point queues another walk.
    m_refreshQueued = false;
    stopWatching();
    if (!m_active || !m_content) {
        return;
    }
    // The slot is looked up once by signature; it belongs to this class, so the same method serves
    // every instance.
    static const QMetaMethod onChange =
        staticMetaObject.method(staticMetaObject.indexOfSlot("scheduleRefresh()"));
    QList<Shape> shapes =
        Walker(m_content, [this](QQuickItem* item) {
            const QMetaObject* meta = item->metaObject();
            // Several watched properties can share one notify signal, so each signal gets
            // connected only once per item.
            QSet<int> signalsSeen;
            for (const char* name : watchedProperties) {
                const int index = meta->indexOfProperty(name);
                // Properties the item's class lacks, such as text on a Rectangle, are skipped.
                if (index < 0) {
                    continue;
                }
                const QMetaMethod notify = meta->property(index).notifySignal();
                if (!notify.isValid() || signalsSeen.contains(notify.methodIndex())) {
                    continue;
                }
                signalsSeen.insert(notify.methodIndex());
                m_watches.append(connect(item, notify, this, onChange));
            }
        }).run();
    // Shapes compare by value, so a walk that finds the same layout emits nothing.
    if (shapes != m_shapes) {
        m_shapes = std::move(shapes);
        Q_EMIT shapesChanged();
    }
}

void SkeletonOutline::stopWatching() {
    for (const auto& watch : std::as_const(m_watches)) {
        disconnect(watch);
    }
    m_watches.clear();
}
