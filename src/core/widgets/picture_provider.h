#pragma once

#include <QQuickImageProvider>
#include <QString>

#include <functional>

class QQmlEngine;

// Pictures read from one folder and decoded at the requested size (an Image's sourceSize):
// "image://<id>/<fit|crop>/<path in the folder>". "fit" scales the picture to fit within the
// requested size, "crop" to cover it, as an Image's PreserveAspectFit and PreserveAspectCrop do;
// without a requested size, the picture's own size. Never enlarged.
//
// Two are installed on each engine that loads the main window:
// - "unshared": the application's resources, such as
//   "image://unshared/crop/qt/qml/Tallowmere/Kit/assets/images/role_student.jpg", each drawn from
//   a texture of its own. The scene graph puts small pictures into one shared texture, allocated
//   whole (4 MiB) when the first of them is drawn and kept from then on. The signed-out screens
//   show only the logo and two role pictures, which alone cost a fraction of that, so a
//   signed-out session never allocates it.
// - "covers": the covers cached on the device, below the covers folder, such as
//   "image://covers/fit/<user>/<book>-<hash>.png". They do share that texture: a screenful of
//   covers is drawn in one go from it.
//
// Unlike a plain Image's, a picture's decoded copy is dropped once its texture is made: the
// texture is all that is drawn, and the image cache would otherwise hold every cover twice. Should
// the scene graph need the texture again (its graphics were lost and are being rebuilt), the
// picture is decoded again from its file.
class PictureProvider : public QQuickImageProvider {
public:
    enum class Texture { Own, Shared };

    static inline const QString unsharedId = QStringLiteral("unshared");
    static inline const QString coversId = QStringLiteral("covers");

    // `folder` is asked at each request: the folders may be set after the provider is made.
    PictureProvider(std::function<QString()> folder, Texture texture);

    QQuickTextureFactory* requestTexture(const QString& id, QSize* size,
                                         const QSize& requestedSize) override;

    // Adds both to the engine, unless it has them: every engine that loads the main window needs
    // them.
    static void installOn(QQmlEngine& engine);

private:
    std::function<QString()> m_folder;
    Texture m_texture;
};
