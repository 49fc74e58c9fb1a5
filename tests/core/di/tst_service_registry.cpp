/*
 * Exercises the ServiceRegistry singleton: lazy singletons built once on the first get, factories
 * that build a new object on each create, a factory taking an argument, and named registrations
 * kept apart from the unnamed one. init and cleanup reset the registry and the Counter tally, so
 * each test starts empty.
 */
#include "core/di/service_registry.h"

#include <QTest>

namespace {
// Each Counter takes the next number from made, so made counts how many the registry has built.
struct Counter {
    static inline int made = 0;
    int id = ++made;
};
struct Param {
    explicit Param(int v)
        : value(v) {}
    int value;
};
} // namespace

class TestServiceRegistry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        ServiceRegistry::instance().reset();
        Counter::made = 0;
    }
    void cleanup() { ServiceRegistry::instance().reset(); }

    void lifetimes() {
        auto& registry = ServiceRegistry::instance();
        registry.registerLazySingleton<Counter>([] { return std::make_shared<Counter>(); });
        registry.registerFactory<Param>([] { return std::make_unique<Param>(1); });
        QCOMPARE(Counter::made, 0); // lazy: nothing built at registration
        auto a = registry.get<Counter>();
        auto b = registry.get<Counter>();
        QCOMPARE(a.get(), b.get());
        QCOMPARE(Counter::made, 1);
        auto f1 = registry.create<Param>();
        auto f2 = registry.create<Param>();
        QVERIFY(f1.get() != f2.get());
    }

    void factoryWithParameterAndNamedInstances() {
        auto& registry = ServiceRegistry::instance();
        registry.registerFactoryParam<Param, int>([](int v) { return std::make_unique<Param>(v); });
        QCOMPARE(registry.create<Param>(7)->value, 7);

        registry.registerSingleton<Counter>(std::make_shared<Counter>());
        // A name opens a separate slot, so this second Counter does not clash with the unnamed
        // one.
        registry.registerSingleton<Counter>(std::make_shared<Counter>(), "rawHttp");
        QVERIFY(registry.get<Counter>().get() != registry.get<Counter>("rawHttp").get());
        QVERIFY(!registry.isRegistered<Counter>("bookDownloadHttp"));
        // Getting a name that was never registered throws logic_error, and so does registering the
        // unnamed Counter a second time.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, (void)registry.get<Counter>("bookDownloadHttp"));
        QVERIFY_THROWS_EXCEPTION(std::logic_error,
                                 registry.registerSingleton<Counter>(std::make_shared<Counter>()));
    }
};

QTEST_GUILESS_MAIN(TestServiceRegistry)
#include "tst_service_registry.moc"
