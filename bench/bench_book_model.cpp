// Parsing a 5,000-book my-books answer into book records and writing the library cache form,
// against a plain parse of the same JSON with the same library.
#include "features/library/data/models/book_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Builds a my-books envelope whose `data` holds `books` records with values that vary by index.
// Authors repeat every 97, content versions run 1 to 5, grades run 1 to 6, and every 50th book is
// inactive. For example, i = 50 gives "Author 50", version "1", "Grade 3" and `is_active` false.
std::string answer(int books) {
    Json list = Json::array();
    for (int i = 1; i <= books; ++i) {
        Json book = Json::object();
        book["id"] = i;
        book["title"] = {{"en", "Book number " + std::to_string(i)},
                         {"ar", "كتاب رقم " + std::to_string(i)}};
        book["description"] = "A book about the number " + std::to_string(i) + " and its friends.";
        book["author"] = "Author " + std::to_string(i % 97);
        book["cover_color"] = "#5B4B8A";
        book["cover_url"] = "https://books.example/files/covers/" + std::to_string(i) + ".png";
        book["download_url"] =
            "[package](https://books.example/files/packages/" + std::to_string(i) + ".zip)";
        book["content_version"] = std::to_string(i % 5 + 1);
        book["tags"] = {"Reading", "Grade " + std::to_string(i % 6 + 1)};
        book["file_size_mb"] = "12";
        book["pages"] = 40;
        book["is_active"] = i % 50 != 0;
        book["progress"] = "35";
        list.push_back(std::move(book));
    }
    Json envelope = Json::object();
    envelope["status"] = true;
    envelope["message"] = "ok";
    envelope["data"] = std::move(list);
    return envelope.dump();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The text is built once, outside every timed section.
    const std::string text = answer(5000);
    constexpr int rounds = 20;
    double plain = 1e300;
    double ours = 1e300;
    std::size_t sink = 0;
    // Each round times a bare parse and then the full path on the same text, keeping the best of
    // 20 for each.
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        const Json parsed = Json::parse(text);
        plain = std::min(plain, static_cast<double>(clock.nsecsElapsed()) / 1e6);
        // `sink` collects sizes from both paths and is printed, so neither result goes unused.
        sink += parsed.size();

        clock.restart();
        // The full path parses again inside its own timing, so `ours` includes the same work that
        // `plain` measures alone, and the ratio shows what records and cache text add on top.
        const Json decoded = Json::parse(text);
        const QList<BookEntity> books = BookModel::listFromJson(decoded);
        Json cache = Json::array();
        for (const BookEntity& book : books) {
            cache.push_back(BookModel::toCacheJson(book));
        }
        const std::string written = cache.dump();
        ours = std::min(ours, static_cast<double>(clock.nsecsElapsed()) / 1e6);
        sink += written.size() + static_cast<std::size_t>(books.size());
    }
    std::printf("(c) 5,000 books: parse + records + cache text: %.1f ms; plain parse: %.1f ms; "
                "ratio %.2f (check %zu)\n",
                ours, plain, ours / plain, sink);
    return 0;
}
