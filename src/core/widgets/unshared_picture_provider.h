#pragma once

#include <QQuickImageProvider>
#include <QString>

class QQmlEngine;

// Pictures drawn from a texture of their own: "image://unshared/<fit|crop>/<resource path>",
// such as "image://unshared/crop/qt/qml/Tallowmere/Kit/assets/images/role_student.jpg".
//
// The scene graph puts small pictures into one shared texture, allocated whole (4 MiB) when the
// first of them is drawn and kept from then on. Covers belong there: a screenful of them is
// drawn in one go from it. The signed-out screens show only the logo and two role pictures,
// which alone cost a fraction of that, so they are drawn apart and a signed-out session never
// allocates it.
//
// Decoded at the requested size (an Image's sourceSize): "fit" scales the picture to fit within
// it, "crop" to cover it, as an Image's PreserveAspectFit and PreserveAspectCrop do. Without a
// requested size, at the picture's own size.
class UnsharedPictureProvider : public QQuickImageProvider {
public:
    static inline const QString providerId = QStringLiteral("unshared");

    UnsharedPictureProvider();

    QQuickTextureFactory* requestTexture(const QString& id, QSize* size,
                                         const QSize& requestedSize) override;

    // Adds one to the engine, unless it has one: every engine that loads the main window needs it.
    static void installOn(QQmlEngine& engine);
};
