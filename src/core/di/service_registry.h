#pragma once

#include <QString>

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <utility>

// Type-keyed registry with the four lifetimes used by the application:
// eager and lazy singletons (shared, never dropped), factories (a new object per request,
// owned by the caller) and factories taking one argument. Two HTTP clients are also
// registered under an instance name. Filled once at start-up and read on the GUI thread only.
class ServiceRegistry {
public:
    static ServiceRegistry& instance();

    template <class T> void registerSingleton(std::shared_ptr<T> object, const QString& name = {}) {
        add<T>(name, Entry{Lifetime::Singleton, std::any(std::move(object)), {}});
    }

    template <class T>
    void registerLazySingleton(std::function<std::shared_ptr<T>()> make, const QString& name = {}) {
        add<T>(name, Entry{Lifetime::LazySingleton, {}, std::any(std::move(make))});
    }

    template <class T> void registerFactory(std::function<std::unique_ptr<T>()> make) {
        add<T>({}, Entry{Lifetime::Factory, {}, std::any(std::move(make))});
    }

    template <class T, class P>
    void registerFactoryParam(std::function<std::unique_ptr<T>(P)> make) {
        add<T>({}, Entry{Lifetime::FactoryParam, {}, std::any(std::move(make))});
    }

    // Shared instance of a singleton row; throws std::logic_error for an unknown row.
    template <class T> [[nodiscard]] std::shared_ptr<T> get(const QString& name = {}) {
        Entry& entry = find<T>(name);
        if (entry.lifetime == Lifetime::LazySingleton && !entry.instance.has_value()) {
            auto make = std::any_cast<std::function<std::shared_ptr<T>()>>(entry.maker);
            entry.instance = std::any(make());
        }
        if (entry.lifetime != Lifetime::Singleton && entry.lifetime != Lifetime::LazySingleton) {
            throw std::logic_error("registry: not a singleton row");
        }
        return std::any_cast<std::shared_ptr<T>>(entry.instance);
    }

    // New object from a factory row; the caller owns it.
    template <class T> [[nodiscard]] std::unique_ptr<T> create() {
        Entry& entry = find<T>({});
        return std::any_cast<std::function<std::unique_ptr<T>()>>(entry.maker)();
    }

    template <class T, class P> [[nodiscard]] std::unique_ptr<T> create(P param) {
        Entry& entry = find<T>({});
        return std::any_cast<std::function<std::unique_ptr<T>(P)>>(entry.maker)(std::move(param));
    }

    template <class T> [[nodiscard]] bool isRegistered(const QString& name = {}) const {
        return m_entries.count(Key{std::type_index(typeid(T)), name}) > 0;
    }

    // Drops every object; used once at process end, while Qt is still alive, and by tests.
    void reset() { m_entries.clear(); }

private:
    enum class Lifetime { Singleton, LazySingleton, Factory, FactoryParam };
    struct Entry {
        Lifetime lifetime;
        std::any instance;
        std::any maker;
    };
    using Key = std::pair<std::type_index, QString>;

    template <class T> void add(const QString& name, Entry entry) {
        Key key{std::type_index(typeid(T)), name};
        if (m_entries.count(key) > 0) {
            throw std::logic_error("registry: row registered twice");
        }
        m_entries.emplace(std::move(key), std::move(entry));
    }

    template <class T> Entry& find(const QString& name) {
        auto it = m_entries.find(Key{std::type_index(typeid(T)), name});
        if (it == m_entries.end()) {
            throw std::logic_error(std::string("registry: no row for ") + typeid(T).name());
        }
        return it->second;
    }

    std::map<Key, Entry> m_entries;
};
