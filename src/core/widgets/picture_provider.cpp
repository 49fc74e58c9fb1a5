#include "core/widgets/picture_provider.h"

#include "core/services/covers/cover_cache_service.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>
#include <QQmlEngine>
#include <QQuickTextureFactory>
#include <QQuickWindow>
#include <QSGTexture>

#include <algorithm>
#include <utility>

namespace {

// Reads the picture at `size`, scaled down by the decoder where its file is larger.
QImage readAt(QImageReader& reader, const QSize& original, const QSize& size) {
    if (size != original) {
        reader.setScaledSize(size);
    }
    return reader.read();
}

class PictureTextureFactory final : public QQuickTextureFactory {
public:
    PictureTextureFactory(QImage image, QString path, PictureProvider::Texture texture)
        : m_image(std::move(image))
        , m_path(std::move(path))
        , m_size(m_image.size())
        , m_bytes(static_cast<int>(m_image.sizeInBytes()))
        , m_texture(texture) {}

    QSGTexture* createTexture(QQuickWindow* window) const override {
        QImage image;
        {
            const QMutexLocker lock(&m_mutex);
            image = std::exchange(m_image, QImage());
        }
        if (image.isNull()) {
            QImageReader reader(m_path);
            image = readAt(reader, reader.size(), m_size);
        }
        if (image.isNull()) {
            // The file is gone since: an empty picture keeps the layout as it was.
            image = QImage(m_size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
        }
        if (m_texture == PictureProvider::Texture::Shared) {
            return window->createTextureFromImage(image, QQuickWindow::TextureCanUseAtlas);
        }
        // A texture of its own. A picture without transparency is drawn with the opaque pieces,
        // which cost no blending.
        return window->createTextureFromImage(image, image.hasAlphaChannel()
                                                         ? QQuickWindow::CreateTextureOptions{}
                                                         : QQuickWindow::TextureIsOpaque);
    }
    [[nodiscard]] QSize textureSize() const override { return m_size; }
    [[nodiscard]] int textureByteCount() const override { return m_bytes; }
    // The decoded copy until the texture is made; after that, nothing (a null image, as a
    // factory without an image gives). Image elements ask for it each time they are given the
    // picture, even from the image cache, so decoding it again here would cost a file read then.
    [[nodiscard]] QImage image() const override {
        const QMutexLocker lock(&m_mutex);
        return m_image;
    }

private:
    mutable QMutex m_mutex;
    // Until the texture is made.
    mutable QImage m_image;
    QString m_path;
    QSize m_size;
    int m_bytes;
    PictureProvider::Texture m_texture;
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

// A path that stays inside the folder: relative, with no step up and no other separator.
bool staysInside(const QString& relative) {
    if (relative.isEmpty() || QDir::isAbsolutePath(relative) ||
        relative.contains(QLatin1Char('\\')) || relative.contains(QLatin1Char(':'))) {
        return false;
    }
    const QStringList steps = relative.split(QLatin1Char('/'));
    return !steps.contains(QStringLiteral("..")) && !steps.contains(QStringLiteral("."));
}

} // namespace

PictureProvider::PictureProvider(std::function<QString()> folder, Texture texture)
    : QQuickImageProvider(QQmlImageProviderBase::Texture)
    , m_folder(std::move(folder))
    , m_texture(texture) {}

QQuickTextureFactory* PictureProvider::requestTexture(const QString& id, QSize* size,
                                                      const QSize& requestedSize) {
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    const QString mode = id.left(slash);
    const QString relative = id.mid(slash + 1);
    if (slash < 0 || (mode != QLatin1String("fit") && mode != QLatin1String("crop")) ||
        !staysInside(relative)) {
        return nullptr;
    }
    const QString path = m_folder() + QLatin1Char('/') + relative;
    QImageReader reader(path);
    const QSize original = reader.size();
    if (size) {
        *size = original;
    }
    QImage image = readAt(reader, original,
                          decodedSize(original, requestedSize, mode == QLatin1String("crop")));
    if (image.isNull()) {
        return nullptr;
    }
    return new PictureTextureFactory(std::move(image), path, m_texture);
}

void PictureProvider::installOn(QQmlEngine& engine) {
    if (!engine.imageProvider(unsharedId)) {
        // Resources only: ":/" and nothing else.
        engine.addImageProvider(
            unsharedId, new PictureProvider([] { return QStringLiteral(":"); }, Texture::Own));
    }
    if (!engine.imageProvider(coversId)) {
        engine.addImageProvider(
            coversId, new PictureProvider(&CoverCacheService::coversFolder, Texture::Shared));
    }
}
