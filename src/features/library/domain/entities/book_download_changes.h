#pragma once

#include "core/entities/book_download_update.h"
#include "core/entities/book_entity.h"

// How one download update changes the book it belongs to: the shared book list and every screen
// apply the same rule, so a screen opened later shows what one open at the time showed.
[[nodiscard]] BookEntity::Changes downloadChangesFor(const BookEntity& book,
                                                     const BookDownloadUpdate& update);
