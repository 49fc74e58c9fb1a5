/*
 * Tests PictureProvider, which serves pictures by ids of the form "mode/path", where mode is crop
 * or fit, from a root folder given by a callback, and decodes them at the requested size. Two
 * kinds of provider are built here: one rooted in the Qt resources with textures of their own, and
 * one over a covers folder whose textures may go into the scene graph's shared atlas. The size and
 * refusal tests call requestTexture directly. The drawing tests load a small QML scene and make
 * textures on the window's render thread through onRenderThread, since atlas sharing can only be
 * seen there.
 */
#include "core/services/covers/cover_cache_service.h"
#include "core/utils/app_paths.h"
#include "core/widgets/picture_provider.h"
#include "support/gui_test_main.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickTextureFactory>
#include <QQuickWindow>
#include <QRunnable>
#include <QSGTexture>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QtQml/QQmlExtensionPlugin>

#include <atomic>
#include <functional>
#include <memory>

Q_IMPORT_QML_PLUGIN(TallowmereKitPlugin)

namespace {

// 600 × 800, in the kit's resources.
const QString rolePicture = QStringLiteral("qt/qml/Tallowmere/Kit/assets/images/role_student.jpg");

// A 300×300 window with one asynchronous Image. Its sourceSize of 60×80 is the size each provider
// is asked for, and the tests set its source afterwards.
const QByteArray pictureScene = R"(
import QtQuick
Window {
    width: 300; height: 300; visible: true
    Image {
        objectName: "picture"
        sourceSize.width: 60
        sourceSize.height: 80
        asynchronous: true
    }
})";

PictureProvider resources() {
    // The root callback returns the resource root, so a relative path such as rolePicture names
    // the same picture that QImage reads as ":/" + rolePicture. Texture::Own keeps each picture
    // out of the shared atlas.
    return PictureProvider([] { return QStringLiteral(":"); }, PictureProvider::Texture::Own);
}

// Runs `job` on the window's render thread, where the scene graph makes its textures (and shares
// the one for small pictures), and waits for it.
void onRenderThread(QQuickWindow* window, const std::function<void()>& job) {
    // The flag is atomic because the job writes it on the render thread while QTRY_COMPARE reads
    // it on this one. The lambda captures by reference and relies on this function waiting until
    // it has run.
    std::atomic<int> done{0};
    // BeforeSynchronizingStage runs the job at the start of the next frame's synchronization, on
    // the render thread.
    window->scheduleRenderJob(QRunnable::create([&] {
                                  job();
                                  done = 1;
                              }),
                              QQuickWindow::BeforeSynchronizingStage);
    // Asks for a frame; without one the render loop may stay idle and the job would never run.
    window->update();
    // QTRY_COMPARE processes events while it polls, which lets that frame be rendered.
    QTRY_COMPARE(done.load(), 1);
}

} // namespace

class TestPictureProvider : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Worked for the 600×800 file. Crop takes the larger ratio, max(150/600, 150/800) = 0.25,
    // giving 150×200. Fit takes the smaller, 0.1875, giving 112.5, rounded to 113, by 150. A width
    // of 300 alone scales by 0.5 to 300×400. An empty size keeps 600×800, and 1200×1600 would need
    // a scale of 2, which is capped at 1.
    void decodesAtTheRequestedSize_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QSize>("decoded");
        QTest::newRow("crop covers the box") << "crop" << QSize(150, 150) << QSize(150, 200);
        QTest::newRow("fit lies within it") << "fit" << QSize(150, 150) << QSize(113, 150);
        QTest::newRow("one side given") << "crop" << QSize(300, 0) << QSize(300, 400);
        QTest::newRow("no size: the file's") << "fit" << QSize() << QSize(600, 800);
        QTest::newRow("never enlarged") << "crop" << QSize(1200, 1600) << QSize(600, 800);
    }
    void decodesAtTheRequestedSize() {
        QFETCH(QString, mode);
        QFETCH(QSize, requested);
        QFETCH(QSize, decoded);
        PictureProvider provider = resources();
        QSize original;
        // `original` receives the file's own size whatever size is decoded.
        std::unique_ptr<QQuickTextureFactory> factory(
            provider.requestTexture(mode + QLatin1Char('/') + rolePicture, &original, requested));
        QVERIFY(factory);
        QCOMPARE(original, QSize(600, 800));
        QCOMPARE(factory->textureSize(), decoded);
        // Before any texture is made, the factory still holds the decoded image, at the same size
        // as its texture.
        QCOMPARE(factory->image().size(), decoded);
    }

    // Only its two modes, and only pictures that exist in its folder: a path that would lead
    // out of it is refused, even where the file exists.
    void refusesWhatItDoesNotServe() {
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath("covers/u1"));
        QVERIFY(QImage(4, 4, QImage::Format_RGB32).save(root.filePath("covers/u1/ok.png")));
        // This real file lies just outside the served folder, so a refusal of a path leading to it
        // cannot come from a missing file alone.
        QVERIFY(QImage(4, 4, QImage::Format_RGB32).save(root.filePath("outside.png")));
        const QString folder = root.filePath("covers");
        PictureProvider covers([folder] { return folder; }, PictureProvider::Texture::Shared);
        QSize original;
        // A valid request is served first, which shows that the folder is set up and that the
        // refusals below come from the ids themselves.
        std::unique_ptr<QQuickTextureFactory> served(
            covers.requestTexture("fit/u1/ok.png", &original, QSize(4, 4)));
        QVERIFY(served);
        // The refused ids are an unknown mode, a mode with no path, an empty path, a missing file,
        // parent steps with either kind of slash, a "./" step, an absolute path and a path with a
        // drive letter.
        for (const QString& id :
             {QStringLiteral("blur/u1/ok.png"), QStringLiteral("crop"), QStringLiteral("fit/"),
              QStringLiteral("fit/u1/missing.png"), QStringLiteral("fit/../outside.png"),
              QStringLiteral("fit/u1/../../outside.png"),
              QStringLiteral("fit/u1\\..\\..\\outside.png"), QStringLiteral("fit/./u1/ok.png"),
              "fit/" + root.filePath("outside.png"), QStringLiteral("fit/C:/outside.png")}) {
            std::unique_ptr<QQuickTextureFactory> factory(
                covers.requestTexture(id, &original, QSize(10, 10)));
            QVERIFY2(!factory, qPrintable(id));
        }
        // The resource-rooted provider also refuses a resource path that does not exist.
        PictureProvider resourcesOnly = resources();
        std::unique_ptr<QQuickTextureFactory> missing(resourcesOnly.requestTexture(
            QStringLiteral("crop/qt/qml/Tallowmere/Kit/missing.png"), &original, QSize(10, 10)));
        QVERIFY(!missing);
    }

    // Shown through an Image, an application picture has a texture of its own, where a cached
    // cover, like a picture of the same size from a plain Image, shares the scene graph's texture
    // for small pictures.
    void drawnFromATextureOfItsOwnOrTheSharedOne() {
        QTemporaryDir support;
        // Points the application support folder at the temporary directory before coversFolder()
        // is read, so the cover written below lands under it.
        AppPaths::setApplicationSupportDirOverride(support.path());
        QVERIFY(QDir().mkpath(CoverCacheService::coversFolder() + "/u1"));
        QVERIFY(QImage(":/" + rolePicture).save(CoverCacheService::coversFolder() + "/u1/b.png"));

        QQmlApplicationEngine engine;
        // The scene asks for both the "unshared" and the "covers" ids, so installOn must register
        // both with the engine.
        PictureProvider::installOn(engine);
        PictureProvider::installOn(engine); // a second call keeps the first
        engine.loadData(pictureScene);
        QCOMPARE(engine.rootObjects().size(), 1);
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto* picture = window->findChild<QQuickItem*>("picture");
        QVERIFY(picture);
        for (const QString& source : {QStringLiteral("image://unshared/crop/") + rolePicture,
                                      QStringLiteral("image://covers/crop/u1/b.png")}) {
            picture->setProperty("source", QUrl(source));
            QTRY_COMPARE(picture->property("status").toInt(), 1); // Image.Ready
            // Cropping 600×800 to the 60×80 sourceSize gives exactly 60×80, because the aspect
            // ratios match.
            QCOMPARE(picture->implicitWidth(), 60.0);
            QCOMPARE(picture->implicitHeight(), 80.0);
        }

        // Asks for the same picture and size as the Image did. The size pointer may be null.
        std::unique_ptr<QQuickTextureFactory> own(resources().requestTexture(
            QStringLiteral("crop/") + rolePicture, nullptr, QSize(60, 80)));
        PictureProvider coversProvider(&CoverCacheService::coversFolder,
                                       PictureProvider::Texture::Shared);
        std::unique_ptr<QQuickTextureFactory> cover(
            coversProvider.requestTexture(QStringLiteral("crop/u1/b.png"), nullptr, QSize(60, 80)));
        QVERIFY(own && cover);
        // A plain factory for the same decoded image is the baseline, showing that a 60×80 image
        // made on the render thread does land in the atlas.
        std::unique_ptr<QQuickTextureFactory> plain(
            QQuickTextureFactory::textureFactoryForImage(own->image()));
        // Each flag starts at the value that fails its check, so a job that never ran cannot pass.
        bool ownShared = true;
        bool coverShared = false;
        bool plainShared = false;
        onRenderThread(window, [&] {
            const std::unique_ptr<QSGTexture> ownTexture(own->createTexture(window));
            const std::unique_ptr<QSGTexture> coverTexture(cover->createTexture(window));
            const std::unique_ptr<QSGTexture> plainTexture(plain->createTexture(window));
            // A missing texture of its own counts as shared, so that case fails as well.
            ownShared = !ownTexture || ownTexture->isAtlasTexture();
            coverShared = coverTexture && coverTexture->isAtlasTexture();
            plainShared = plainTexture && plainTexture->isAtlasTexture();
        });
        QVERIFY(plainShared);
        QVERIFY(coverShared);
        QVERIFY(!ownShared);
        // Restores the default folder for later tests.
        AppPaths::setApplicationSupportDirOverride({});
    }

    // Once its texture is made, the picture's decoded copy is dropped. Should the scene graph
    // make the texture again (rebuilding its graphics), the picture is decoded from the file;
    // a file gone since gives an empty picture of the same size rather than nothing.
    void keepsNoCopyOnceDrawn() {
        QTemporaryDir folder;
        QImage red(40, 20, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(folder.filePath("p.png")));
        const QString path = folder.path();
        PictureProvider provider([path] { return path; }, PictureProvider::Texture::Own);
        std::unique_ptr<QQuickTextureFactory> factory(
            provider.requestTexture(QStringLiteral("fit/p.png"), nullptr, QSize(20, 0)));
        QVERIFY(factory);
        // Fitting to a width of 20 halves the 40×20 file, and the height follows: 20×10.
        QCOMPARE(factory->textureSize(), QSize(20, 10));
        QCOMPARE(factory->image().pixelColor(5, 5), QColor(Qt::red));

        QQuickWindow window;
        window.resize(50, 50);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Each call makes a fresh texture on the render thread and returns its size, or an empty
        // size when none is made.
        const auto drawnSize = [&] {
            QSize size;
            onRenderThread(&window, [&] {
                const std::unique_ptr<QSGTexture> texture(factory->createTexture(&window));
                size = texture ? texture->textureSize() : QSize();
            });
            return size;
        };
        QCOMPARE(drawnSize(), QSize(20, 10));
        QVERIFY(factory->image().isNull()); // nothing held any more
        // The second texture is decoded from the file again, at the same 20×10.
        QCOMPARE(drawnSize(), QSize(20, 10));
        QVERIFY(QFile::remove(folder.filePath("p.png")));
        QCOMPARE(drawnSize(), QSize(20, 10));
        QVERIFY(factory->image().isNull());
    }
};

TALLOWMERE_GUI_TEST_MAIN(TestPictureProvider)
#include "tst_picture_provider_gui.moc"
