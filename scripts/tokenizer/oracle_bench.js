// The reference tokenizer's speed on the same text file as tokenizer_bench
// (documents separated by form feeds), one document at a time.
//   RAYON_NUM_THREADS=1 node oracle_bench.js <module dir> <text file> <tokenizer.json>...
const path = require('path');
const fs = require('fs');
const [moduleDir, textPath, ...tokPaths] = process.argv.slice(2);
const { Tokenizer } = require(path.join(moduleDir, 'node_modules', '@anush008', 'tokenizers'));

async function main() {
  const all = fs.readFileSync(textPath, 'utf8');
  const docs = all.split('\f');
  for (const p of tokPaths) {
    const t0 = process.hrtime.bigint();
    const tok = Tokenizer.fromFile(p);
    const load = Number(process.hrtime.bigint() - t0) / 1e6;
    let tokens = 0;
    const t1 = process.hrtime.bigint();
    for (const d of docs) tokens += (await tok.encode(d, null, { addSpecialTokens: true })).getLength();
    const secs = Number(process.hrtime.bigint() - t1) / 1e9;
    // Batches amortise the cost of each call from JavaScript; with one
    // worker thread this is the reference's own single-threaded speed.
    let batchTokens = 0;
    const t2 = process.hrtime.bigint();
    for (let i = 0; i < docs.length; i += 256) {
      for (const e of await tok.encodeBatch(docs.slice(i, i + 256), { addSpecialTokens: true })) batchTokens += e.getLength();
    }
    const batchSecs = Number(process.hrtime.bigint() - t2) / 1e9;
    console.log(JSON.stringify({ tokenizer: p, bytes: Buffer.byteLength(all), docs: docs.length, tokens, seconds: +secs.toFixed(3),
      tokens_per_second: Math.round(tokens / secs), batch_tokens_per_second: Math.round(batchTokens / batchSecs),
      load_ms: +load.toFixed(1) }));
  }
}
main().catch((e) => { console.error(e); process.exit(1); });
