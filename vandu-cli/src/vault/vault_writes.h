#pragma once
// Every change `vandu` makes to the vault. save_item writes one item and
// delete_item removes one; each is a single "BEGIN DEFERRED" transaction that
// also queues the item for the desktop application's sync (`pending_ops`)
// and is rolled back whole when any statement, or the commit, fails. Callers
// build or change the `Vandu` and decide on dry runs, audit lines and output;
// they never write SQL of their own.
//
//   item.user_tags = new_tags;
//   item.updated_at = now_epoch_seconds();
//   Status saved = save_item(db, item, item.have_blob, {.keep_stored = kListTags | kListAttachments});
//   Status gone = delete_item(db, uid, now_epoch_seconds());
#include <cstdint>
#include <string>
#include <string_view>

#include "util/error.h"
#include "vault/index_rows.h"
#include "vault/vandu_item.h"
#include "vault/vault_db.h"

namespace vandu {

// The list columns of the item table, as bits of a set.
using ListColumns = uint8_t;
inline constexpr ListColumns kListNone = 0;
inline constexpr ListColumns kListTags = 1;         // `tags` (machine tags)
inline constexpr ListColumns kListUserTags = 2;     // `user_tags`
inline constexpr ListColumns kListAttachments = 4;  // `attachments` (a bundle's manifest)
inline constexpr ListColumns kListAll = kListTags | kListUserTags | kListAttachments;

struct SaveOptions {
  // List columns that the change leaves alone. When such a column holds text
  // that does not read as a list (and so reached the record as an empty
  // list), that text is written back as stored instead of the empty list:
  // a save never destroys what it could not read. Readable columns are
  // written from the record as usual.
  ListColumns keep_stored = kListNone;
  // The uid was made by this process for this save (add, import): no index
  // row can carry it yet, so the index deletes, each a scan of a full-text
  // table, are left out.
  bool new_uid = false;
};

// Inserts or updates the item's row, replaces its rows in `vandus_fts` and
// `vandus_tri`, and queues a push with queued_at = item.updated_at. The
// record is written as given (the caller sets updated_at). `have_blob` is
// stored only when the row is new (an update keeps the stored value); an
// update also sets `rich` to NULL where the table has that column.
Status save_item(VaultDb& db, const Vandu& item, bool have_blob, const SaveOptions& options = {});

// save_item's writes for an item whose uid this process just made, inside a
// transaction the caller has begun and will commit or roll back: several new
// items then share one commit, each still whole with its index rows and its
// queued push.
Status write_new_item(VaultDb& db, const Vandu& item, bool have_blob);

// The item row of a change that took entries out of its tag lists, inside
// a transaction the caller has begun and in which it read `item`; its index
// rows and its queued push are written by the caller, for many items at
// once (vault/batch_writes.h). Sets `updated_at`, the lists named in
// `changed` (written as the upsert writes them) and, where the table has
// it, `rich` to NULL. Every other column is left as stored, as is a list
// that the change did not touch: the row was read in the same transaction,
// so the upsert would only write back what it read, or normalise what it
// could not read (a NULL size, text that is no list).
Status write_item_lists(VaultDb& db, const Vandu& item, ListColumns changed);

// Queues a push for `uid` (one row per uid and op; queuing again moves
// queued_at) and clears its push rejections. Runs inside the caller's open
// transaction.
Status enqueue_push(VaultDb& db, const std::string& uid, int64_t queued_at);

// Withdraws a queued push of `uid`, queues its deletion for the sync (the
// tombstone) and removes its rows from `vandus`, both index tables and
// `vectors`, in one transaction. An unknown uid still queues the deletion and
// succeeds. Blob files are not touched. Pass the current epoch seconds.
Status delete_item(VaultDb& db, const std::string& uid, int64_t queued_at);

// The 31-bit checksum stored as `content_hash`: over every byte of a content
// shorter than 128 bytes, else over evenly spaced bytes. "abc" -> 185727.
int64_t sampled_hash(std::string_view content);

// The texts the two index tables hold for an item.
struct IndexTexts {
  std::string body;         // content, title, preview, filename, note, attachment names
  std::string tags;         // machine tags then user tags
  std::string second_body;  // body, a blank, tags
};
IndexTexts index_texts(const Vandu& item);

}  // namespace vandu
