#include "core/widgets/unshared_picture_provider.h"

#include <QImage>
#include <QImageReader>
#include <QQmlEngine>
#include <QQuickTextureFactory>
#include <QQuickWindow>
#include <QSGTexture>

#include <algorithm>
#include <utility>

namespace {

class UnsharedTextureFactory final : public QQuickTextureFactory {
public:
    explicit UnsharedTextureFactory(QImage image)
        : m_image(std::move(image)) {}

    QSGTexture* createTexture(QQuickWindow* window) const override {
        // Without TextureCanUseAtlas: a texture of its own. A picture without transparency is
        // drawn with the opaque pieces, which cost no blending.
        return window->createTextureFromImage(m_image, m_image.hasAlphaChannel()
                                                           ? QQuickWindow::CreateTextureOptions{}
                                                           : QQuickWindow::TextureIsOpaque);
    }
    [[nodiscard]] QSize textureSize() const override { return m_image.size(); }
    [[nodiscard]] int textureByteCount() const override {
        return static_cast<int>(m_image.sizeInBytes());
    }
    [[nodiscard]] QImage image() const override { return m_image; }

private:
    QImage m_image;
};

// The size to decode at: the whole picture, scaled to fit within or to cover the requested size.
QSize decodedSize(const QSize& original, const QSize& requested, bool cover) {
    if (original.isEmpty() || (requested.width() <= 0 && requested.height() <= 0)) {
        return original;
    }
    const double byWidth =
        requested.width() > 0 ? double(requested.width()) / original.width() : 0.0;
    const double byHeight =
        requested.height() > 0 ? double(requested.height()) / original.height() : 0.0;
    double scale = 0;
    if (byWidth > 0 && byHeight > 0) {
        scale = cover ? std::max(byWidth, byHeight) : std::min(byWidth, byHeight);
    } else {
        scale = std::max(byWidth, byHeight);
    }
    // Never larger than the file: enlarging gains nothing over the scene graph's own scaling.
    scale = std::min(scale, 1.0);
    return QSize(std::max(1, qRound(original.width() * scale)),
                 std::max(1, qRound(original.height() * scale)));
}

} // namespace

UnsharedPictureProvider::UnsharedPictureProvider()
    : QQuickImageProvider(QQmlImageProviderBase::Texture) {}

QQuickTextureFactory* UnsharedPictureProvider::requestTexture(const QString& id, QSize* size,
                                                              const QSize& requestedSize) {
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    const QString mode = id.left(slash);
    if (slash < 0 || (mode != QLatin1String("fit") && mode != QLatin1String("crop"))) {
        return nullptr;
    }
    // Only the application's own resources: the path is read under ":/" and nowhere else.
    QImageReader reader(QStringLiteral(":/") + id.mid(slash + 1));
    const QSize original = reader.size();
    if (size) {
        *size = original;
    }
    const QSize decoded = decodedSize(original, requestedSize, mode == QLatin1String("crop"));
    if (decoded != original) {
        reader.setScaledSize(decoded);
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return nullptr;
    }
    return new UnsharedTextureFactory(std::move(image));
}

void UnsharedPictureProvider::installOn(QQmlEngine& engine) {
    if (!engine.imageProvider(providerId)) {
        engine.addImageProvider(providerId, new UnsharedPictureProvider);
    }
}
