#pragma once

#include <gtest/gtest.h>

#include <QObject>
#include <memory>
#include <optional>

#include "scanner/http_fetch.h"
#include "wait_for.h"

namespace qg::testing {

// Sends one request and waits for its end; a request that never ends fails the test instead of hanging it,
// and so does a signal from inside fetch(), which the caller is not ready for.
inline scanner::FetchResult fetchNow(scanner::HttpFetcher& fetcher, const scanner::FetchRequest& request) {
    auto result = std::make_shared<std::optional<scanner::FetchResult>>();
    QObject context;
    QObject::connect(&fetcher, &scanner::HttpFetcher::finished, &context,
                     [result](const scanner::FetchResult& finished) { *result = finished; });
    if (!fetcher.fetch(request)) {
        ADD_FAILURE() << "the fetcher was busy";
        return {};
    }
    EXPECT_FALSE(result->has_value()) << "finished before fetch() returned";
    EXPECT_TRUE(waitFor([&] { return result->has_value(); }, 60000)) << "the request never ended";
    return result->value_or(
        scanner::FetchResult{{}, {}, scanner::FetchFailure::Aborted, QStringLiteral("never ended")});
}

inline scanner::FetchResult fetchNow(scanner::HttpFetcher& fetcher, const QString& url) {
    scanner::FetchRequest request;
    request.url = url;
    return fetchNow(fetcher, request);
}

}  // namespace qg::testing
