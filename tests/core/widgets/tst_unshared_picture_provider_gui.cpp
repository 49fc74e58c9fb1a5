/*
 * Tests UnsharedPictureProvider, which serves pictures from the Qt resources by ids of the form
 * "mode/path", with crop or fit, decoded at the requested size. Direct calls to requestTexture
 * check the decoded sizes and the refusals. A small QML scene shows the provider serving an Image
 * through the engine. A job on the window's render thread then compares the provider's texture
 * with one from Qt's default factory, because atlas sharing only happens on that thread.
 */
#include "core/widgets/unshared_picture_provider.h"
#include "support/gui_test_main.h"

#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickTextureFactory>
#include <QQuickWindow>
#include <QRunnable>
#include <QSGTexture>
#include <QTest>
#include <QUrl>
#include <QtQml/QQmlExtensionPlugin>

#include <atomic>
#include <memory>

Q_IMPORT_QML_PLUGIN(TallowmereKitPlugin)

namespace {

// 600 × 800, in the kit's resources.
const QString rolePicture = QStringLiteral("qt/qml/Tallowmere/Kit/assets/images/role_student.jpg");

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

} // namespace

class TestUnsharedPictureProvider : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Worked for the 600×800 file. Crop 150×150 scales by 0.25 to 150×200. Fit scales by 0.1875 to
    // 113×150. A width of 300 alone gives 300×400. No size keeps the file's own, and 1200×1600 is
    // capped at a scale of 1.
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
        UnsharedPictureProvider provider;
        QSize original;
        // `original` receives the file's own size, 600×800, whatever size is decoded.
        std::unique_ptr<QQuickTextureFactory> factory(
            provider.requestTexture(mode + QLatin1Char('/') + rolePicture, &original, requested));
        QVERIFY(factory);
        QCOMPARE(original, QSize(600, 800));
        QCOMPARE(factory->textureSize(), decoded);
        QCOMPARE(factory->image().size(), decoded);
    }

    // Only its two modes, and only pictures that exist in the resources.
    void refusesWhatItDoesNotServe() {
        UnsharedPictureProvider provider;
        QSize original;
        // An unknown mode, an id with no path and a resource that does not exist are each refused.
        for (const QString& id : {QStringLiteral("blur/") + rolePicture, QStringLiteral("crop"),
                                  QStringLiteral("crop/qt/qml/Tallowmere/Kit/missing.png")}) {
            std::unique_ptr<QQuickTextureFactory> factory(
                provider.requestTexture(id, &original, QSize(10, 10)));
            QVERIFY2(!factory, qPrintable(id));
        }
    }

    // Shown through an Image, its texture is its own, where a picture of the same size from a
    // file shares the scene graph's texture for small pictures.
    void drawnFromATextureOfItsOwn() {
        QQmlApplicationEngine engine;
        UnsharedPictureProvider::installOn(engine);
        UnsharedPictureProvider::installOn(engine); // a second call keeps the first
        engine.loadData(pictureScene);
        QCOMPARE(engine.rootObjects().size(), 1);
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto* picture = window->findChild<QQuickItem*>("picture");
        QVERIFY(picture);
        // The "unshared" id resolves only because installOn registered the provider with this
        // engine.
        picture->setProperty("source",
                             QUrl(QStringLiteral("image://unshared/crop/") + rolePicture));
        QTRY_COMPARE(picture->property("status").toInt(), 1); // Image.Ready
        // Cropping 600×800 to the 60×80 sourceSize keeps exactly 60×80, because the aspect ratios
        // match.
        QCOMPARE(picture->implicitWidth(), 60.0);
        QCOMPARE(picture->implicitHeight(), 80.0);

        UnsharedPictureProvider provider;
        std::unique_ptr<QQuickTextureFactory> unshared(
            provider.requestTexture(QStringLiteral("crop/") + rolePicture, nullptr, QSize(60, 80)));
        QVERIFY(unshared);
        // The same decoded image through Qt's default factory is the baseline that does land in
        // the atlas.
        std::unique_ptr<QQuickTextureFactory> shared(
            QQuickTextureFactory::textureFactoryForImage(unshared->image()));
        // The scene graph shares its texture only for textures made on its own thread.
        std::atomic<int> answers{0};
        // Each flag starts at its failing value, so a job that never ran cannot pass.
        bool ownShared = true;
        bool otherShared = false;
        // The job runs at the next frame's synchronization on the render thread. update() asks for
        // that frame, and QTRY_COMPARE processes events until the job has run. `answers` is atomic
        // because the two threads share it.
        window->scheduleRenderJob(
            QRunnable::create([&] {
                const std::unique_ptr<QSGTexture> own(unshared->createTexture(window));
                const std::unique_ptr<QSGTexture> other(shared->createTexture(window));
                // A missing texture counts as shared, so that case fails the check.
                ownShared = !own || own->isAtlasTexture();
                otherShared = other && other->isAtlasTexture();
                answers = 1;
            }),
            QQuickWindow::BeforeSynchronizingStage);
        window->update();
        QTRY_COMPARE(answers.load(), 1);
        QVERIFY(otherShared);
        QVERIFY(!ownShared);
    }
};

TALLOWMERE_GUI_TEST_MAIN(TestUnsharedPictureProvider)
#include "tst_unshared_picture_provider_gui.moc"
