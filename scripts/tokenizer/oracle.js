// Runs the reference tokenizer (a Node binding, used as a black box) over the
// corpus and prints the expected results as JSON on standard output.
//   node oracle.js <module dir> <tokenizer.json> <corpus.json> [setup]
// setup: "plain" (the file as it is), "trunc512" (truncation to 512) or
// "clip77" (truncation to 77 and fixed padding to 77 with "!" / 0).
const path = require('path');
const fs = require('fs');
const [moduleDir, tokPath, corpusPath, setup = 'plain'] = process.argv.slice(2);
const { Tokenizer } = require(path.join(moduleDir, 'node_modules', '@anush008', 'tokenizers'));

async function main() {
  const corpus = JSON.parse(fs.readFileSync(corpusPath, 'utf8'));
  const tok = Tokenizer.fromFile(tokPath);
  if (setup === 'trunc512') tok.setTruncation(512, { strategy: 'LongestFirst', direction: 'right', stride: 0 });
  if (setup === 'clip77') {
    tok.setTruncation(77, { strategy: 'LongestFirst', direction: 'right', stride: 0 });
    tok.setPadding({ maxLength: 77, padId: 0, padToken: '!', direction: 1 });
  }
  const out = { single: [], decoded: [], decoded_skip: [], pairs: [], pair_types: [] };
  // Padded setups repeat the same padding on every line: a part of the corpus shows it.
  const texts = setup === 'clip77' ? corpus.slice(0, 80) : corpus;
  for (const text of texts) {
    const e = await tok.encode(text, null, { addSpecialTokens: true });
    const ids = e.getIds();
    out.single.push(ids);
    out.decoded.push(await tok.decode(ids, false));
    const skipped = await tok.decode(ids, true);
    // Only where skipping special tokens changes the text, to stay small.
    out.decoded_skip.push(skipped === out.decoded[out.decoded.length - 1] ? null : skipped);
  }
  if (setup === 'plain') {
    // Pairs of neighbouring texts, including long ones that need truncation.
    for (let i = 0; i + 1 < corpus.length; i += 7) {
      const e = await tok.encode(corpus[i], corpus[i + 1], { addSpecialTokens: true });
      out.pairs.push(e.getIds());
      out.pair_types.push(e.getTypeIds());
    }
  }
  if (setup === 'clip77') {
    const batch = await tok.encodeBatch(corpus.slice(0, 40), { addSpecialTokens: true });
    out.batch = batch.map((e) => e.getIds());
    out.batch_mask = batch.map((e) => e.getAttentionMask());
  }
  // Compact: one line per list keeps the files small and diffs readable.
  const lines = Object.entries(out).map(([k, v]) => JSON.stringify(k) + ':[\n' + v.map((x) => JSON.stringify(x)).join(',\n') + ']');
  process.stdout.write('{\n' + lines.join(',\n') + '\n}\n');
}
main().catch((e) => { console.error(e); process.exit(1); });
