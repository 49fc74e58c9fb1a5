#pragma once

#include "core/network/api_consumer.h"

#include <QStringList>

#include <memory>

// Passes every request on to a real client and notes its path, so a test can count what
// reached the server.
class CountingApiConsumer : public ApiConsumer {
public:
    explicit CountingApiConsumer(std::shared_ptr<ApiConsumer> inner)
        : m_inner(std::move(inner)) {}

    QCoro::Task<Json> get(QString path) override {
        paths.append(path);
        return m_inner->get(std::move(path));
    }
    QCoro::Task<Json> post(QString path, std::optional<Json> data = std::nullopt) override {
        paths.append(path);
        return m_inner->post(std::move(path), std::move(data));
    }

    [[nodiscard]] qsizetype count(const QString& path) const { return paths.count(path); }

    QStringList paths;

private:
    std::shared_ptr<ApiConsumer> m_inner;
};
