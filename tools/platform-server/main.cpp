// platform-server: a local stand-in for the platform's API server, for development and tests.
#include "package_builder.h"
#include "platform_server.h"
#include "server_log.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>

#include <cstdio>

namespace {

// "--fault METHOD:PATH=JSON", for example GET:/api/settings={"type":"delay","ms":200}.
bool addStartupFault(FaultInjector& faults, const QString& faultText, QString* error) {
    // The first ':' must come before the first '='. A text such as "/api/x={"a":1}" with no method
    // is therefore rejected rather than split inside the JSON.
    const qsizetype equals = faultText.indexOf(QLatin1Char('='));
    const qsizetype colon = faultText.indexOf(QLatin1Char(':'));
    if (equals < 0 || colon < 0 || colon > equals) {
        *error = QStringLiteral("expected METHOD:PATH=JSON, got %1").arg(faultText);
        return false;
    }
    // Parsing does not throw on bad JSON. The result goes to Fault::fromJson, and an empty result
    // stops here with the message it left in error.
    const Json json = JsonSupport::parse(faultText.mid(equals + 1).toUtf8());
    const std::optional<Fault> fault = Fault::fromJson(json, error);
    if (!fault) {
        return false;
    }
    // The method is upper-cased, so "get:" and "GET:" register the same fault; the path is kept as
    // written.
    faults.set(faultText.left(colon).toUpper().toLatin1(),
               faultText.mid(colon + 1, equals - colon - 1), *fault);
    return true;
}

// The benchmark book: many small pages and about `megabytes` MB of images that do not compress.
void addBigBook(SeedData& seed, int megabytes) {
    // The new id is one past the highest existing id, so books 3 and 7 give 8; with no books it
    // keeps SeedBook's default id.
    SeedBook book;
    for (const SeedBook& existing : seed.books) {
        book.id = qMax(book.id, existing.id + 1);
    }
    book.titleEn = QStringLiteral("Benchmark Atlas (%1 MB)").arg(megabytes);
    book.titleAr = QStringLiteral("أطلس القياس");
    book.description = QStringLiteral("A large package for download and unpacking benchmarks.");
    book.author = QStringLiteral("Tallowmere Labs");
    book.coverColor = QStringLiteral("#5B4B8A");
    book.tags = {QStringLiteral("Benchmark")};
    book.version = QStringLiteral("1");
    book.pages = 200;
    book.bigPackageMb = megabytes;
    seed.books.append(book);
    // Every account gets the benchmark book, so any login can fetch it.
    for (Account& account : seed.accounts) {
        account.bookIds.append(book.id);
    }
}

// The build's version with its minor number raised: a version every client of this build
// takes as newer. "0.1.0" gives "0.2.0".
QString newerThanBuild() {
    // Patch and any further parts are dropped, and a missing or non-numeric part counts as 0. "1"
    // therefore gives "1.1.0".
    const QStringList parts = QStringLiteral(TALLOWMERE_BUILD_VERSION).split(QLatin1Char('.'));
    const int major = parts.value(0).toInt();
    const int minor = parts.value(1).toInt();
    return QStringLiteral("%1.%2.0").arg(major).arg(minor + 1);
}

} // namespace

int main(int argc, char** argv) {
    // Covers are painted with QPainter, which wants a GUI application; no display is needed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("platform-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Local platform API server for Tallowmere Books."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port on 127.0.0.1 (0 picks a free one)."),
                                        QStringLiteral("N"), QStringLiteral("8765"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Seed data folder."),
                                        QStringLiteral("DIR"),
                                        QStringLiteral(TALLOWMERE_DEFAULT_SEED_DIR));
    const QCommandLineOption codeOption(QStringLiteral("fixed-code"),
                                        QStringLiteral("Mail this code instead of random ones."),
                                        QStringLiteral("CODE"));
    const QCommandLineOption faultOption(QStringLiteral("fault"),
                                         QStringLiteral("Fault to start with (repeatable)."),
                                         QStringLiteral("METHOD:PATH=JSON"));
    const QCommandLineOption bigOption(
        QStringLiteral("big-package-mb"),
        QStringLiteral("Add a benchmark book whose package is about N MB."), QStringLiteral("N"));
    const QCommandLineOption cacheOption(
        QStringLiteral("cache"), QStringLiteral("Folder for generated files."),
        QStringLiteral("DIR"), QDir::temp().filePath(QStringLiteral("tallowmere-platform-server")));
    const QCommandLineOption versionOption(
        QStringLiteral("app-version"),
        QStringLiteral("Version published in the settings (default: this build's own)."),
        QStringLiteral("VERSION"), QStringLiteral(TALLOWMERE_BUILD_VERSION));
    const QCommandLineOption newerOption(
        QStringLiteral("newer-version"),
        QStringLiteral("Publish a version newer than this build's, so clients offer an update."));
    parser.addOptions({portOption, seedOption, codeOption, faultOption, bigOption, cacheOption,
                       versionOption, newerOption});
    parser.process(app);

    bool portOk = false;
    // toUInt rejects negative or non-numeric text. The range check keeps the value within quint16
    // before the cast at listen.
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        // Exit code 2 marks bad command-line input or seed; code 1 marks failures while building
        // files or listening.
        std::fprintf(stderr, "invalid --port\n");
        return 2;
    }
    QString error;
    std::optional<SeedData> seed = SeedData::load(parser.value(seedOption), &error);
    if (!seed) {
        std::fprintf(stderr, "cannot load the seed: %s\n", qPrintable(error));
        return 2;
    }
    if (parser.isSet(bigOption)) {
        // The size is clamped to 1..4096 MB; a non-numeric value reads as 0 and becomes 1.
        addBigBook(*seed, qBound(1, parser.value(bigOption).toInt(), 4096));
    }

    // Files are prepared before the server listens. Any builder failure exits with code 1 and
    // prints the builder's message.
    PackageBuilder builder(parser.value(cacheOption));
    BookFiles files;
    for (const SeedBook& book : seed->books) {
        const auto cover = builder.cover(book, &error);
        if (!cover) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        files.covers.insert(book.id, *cover);
        // Covers are made for every book, but archives only for books whose package kind is
        // generated.
        if (book.package == SeedBook::Package::generated) {
            const auto package = builder.package(book, &error);
            if (!package) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                return 1;
            }
            files.packages.insert(book.id, *package);
        }
    }

    // --newer-version wins over --app-version when both are given.
    const QString published =
        parser.isSet(newerOption) ? newerThanBuild() : parser.value(versionOption);
    Json settings{{"app_version", JsonSupport::str(published)},
                  {"download_link", JsonSupport::str(seed->downloadLink)}};
    // The seed is moved into the state, so *seed must not be used after this line.
    ServerState state(std::move(*seed), parser.value(codeOption), std::move(settings));
    PlatformServer server(state, files);
    // Faults go into the server's own injector, so they can only be added once the server exists.
    // A bad one stops start-up with code 2 before listening.
    for (const QString& faultText : parser.values(faultOption)) {
        if (!addStartupFault(server.faults(), faultText, &error)) {
            std::fprintf(stderr, "invalid --fault: %s\n", qPrintable(error));
            return 2;
        }
    }
    if (!server.listen(static_cast<quint16>(port))) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%u: %s\n", port,
                     qPrintable(server.errorString()));
        return 1;
    }
    serverLog(QStringLiteral("seed %1, files in %2")
                  .arg(parser.value(seedOption), parser.value(cacheOption)));
    // The port printed is read from the server rather than from the option. The flush makes the
    // line visible at once when stdout is a pipe.
    std::printf("listening on http://127.0.0.1:%u\n", static_cast<unsigned>(server.port()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}
