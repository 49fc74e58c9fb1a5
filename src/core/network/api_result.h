#pragma once

#include "core/network/failure.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

// A success value or a Failure, never both. The failure keeps its dynamic type, so a feature's
// sub-type can be told apart with failureAs<T>().
template <class T> class ApiResult {
public:
    [[nodiscard]] static ApiResult success(T data) {
        ApiResult result;
        result.m_data.emplace(std::move(data));
        return result;
    }
    [[nodiscard]] static ApiResult failure(const Failure& failure) {
        ApiResult result;
        result.m_failure = failure.clone();
        return result;
    }

    // For a repository's catch (...): a Failure keeps its type, anything else becomes
    // Failure("", unknown).
    [[nodiscard]] static ApiResult fromException(const std::exception_ptr& error) {
        ApiResult result;
        result.m_failure = failureFromException(error);
        return result;
    }

    [[nodiscard]] bool isSuccess() const { return !m_failure; }
    [[nodiscard]] bool isFailure() const { return static_cast<bool>(m_failure); }

    // Only on success.
    [[nodiscard]] const T& data() const {
        if (!m_data) {
            throw std::logic_error("ApiResult: no data in a failure");
        }
        return *m_data;
    }
    // Only on failure.
    [[nodiscard]] const Failure& failure() const {
        if (!m_failure) {
            throw std::logic_error("ApiResult: no failure in a success");
        }
        return *m_failure;
    }
    // The failure as a sub-type, or null.
    template <class F> [[nodiscard]] const F* failureAs() const {
        return dynamic_cast<const F*>(m_failure.get());
    }

    // onFailure(failure) when failed, otherwise onSuccess(data); returns what the call returns.
    template <class OnSuccess, class OnFailure>
    auto fold(OnSuccess&& onSuccess, OnFailure&& onFailure) const {
        if (m_failure) {
            return std::forward<OnFailure>(onFailure)(*m_failure);
        }
        return std::forward<OnSuccess>(onSuccess)(*m_data);
    }

private:
    ApiResult() = default;

    std::optional<T> m_data;
    std::shared_ptr<const Failure> m_failure;
};

// A result without a value, for operations that only succeed or fail.
template <> class ApiResult<void> {
public:
    [[nodiscard]] static ApiResult success() { return ApiResult(); }
    [[nodiscard]] static ApiResult failure(const Failure& failure) {
        ApiResult result;
        result.m_failure = failure.clone();
        return result;
    }
    [[nodiscard]] static ApiResult fromException(const std::exception_ptr& error) {
        ApiResult result;
        result.m_failure = failureFromException(error);
        return result;
    }

    [[nodiscard]] bool isSuccess() const { return !m_failure; }
    [[nodiscard]] bool isFailure() const { return static_cast<bool>(m_failure); }
    [[nodiscard]] const Failure& failure() const {
        if (!m_failure) {
            throw std::logic_error("ApiResult: no failure in a success");
        }
        return *m_failure;
    }
    template <class F> [[nodiscard]] const F* failureAs() const {
        return dynamic_cast<const F*>(m_failure.get());
    }
    template <class OnSuccess, class OnFailure>
    auto fold(OnSuccess&& onSuccess, OnFailure&& onFailure) const {
        if (m_failure) {
            return std::forward<OnFailure>(onFailure)(*m_failure);
        }
        return std::forward<OnSuccess>(onSuccess)();
    }

private:
    ApiResult() = default;

    std::shared_ptr<const Failure> m_failure;
};
