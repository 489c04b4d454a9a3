-- The tables of a vault as the desktop application creates them, for the demo
-- (vandu itself never creates or changes the schema).
CREATE TABLE vandus (uid TEXT NOT NULL UNIQUE, created_at INTEGER, updated_at INTEGER, kind TEXT, source TEXT,
  promoted INTEGER, byte_size INTEGER, device TEXT, mime TEXT, filename TEXT, blob_key TEXT,
  content_hash INTEGER, have_blob INTEGER DEFAULT 0, tags TEXT, user_tags TEXT, title TEXT, note TEXT,
  content TEXT, preview TEXT, attachments TEXT, rich TEXT);
CREATE VIRTUAL TABLE vandus_fts USING fts5(uid UNINDEXED, body, tags);
CREATE VIRTUAL TABLE vandus_tri USING fts5(uid UNINDEXED, body, tokenize='trigram');
CREATE TABLE vectors (uid TEXT NOT NULL, model TEXT, dim INTEGER, data BLOB);
CREATE TABLE pending_ops (uid TEXT NOT NULL, op TEXT NOT NULL, queued_at INTEGER NOT NULL, UNIQUE(uid, op));
CREATE TABLE sync_rejections (uid TEXT NOT NULL, op TEXT NOT NULL, reason TEXT, rejected_at INTEGER);
