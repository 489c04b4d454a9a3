// Runs secretlint's core with its recommended rule preset over every file of
// a corpus folder, in one process, repeating whole passes for at least
// MIN_SECONDS, and prints one JSON line like the stage-A benchmark (MB/s by
// the wall clock and by the processor time of all its threads).
//   node secretlint_bench.mjs CORPUS_DIR MIN_SECONDS FINDINGS_FILE
// Module resolution comes from NODE_PATH-free dynamic imports of the install
// folder given in SECRETLINT_HOME.
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

const [dir, minSecondsText, findingsPath] = process.argv.slice(2);
const home = process.env.SECRETLINT_HOME;
const load = (name) => import(pathToFileURL(join(home, "node_modules", name, "module", "index.js")).href);
const { lintSource } = await load("@secretlint/core");
const { creator: preset } = await load("@secretlint/secretlint-rule-preset-recommend");

const config = { rules: [{ id: "@secretlint/secretlint-rule-preset-recommend", rule: preset }] };
const files = readdirSync(dir)
  .sort()
  .map((name) => ({ name, content: readFileSync(join(dir, name), "utf8") }));
const lint = (f) =>
  lintSource({
    source: { filePath: join(dir, f.name), content: f.content, contentType: "text" },
    options: { config },
  });

const findings = [];
for (const f of files) {
  const result = await lint(f); // first pass: warm-up and findings
  findings.push({ file: f.name, findings: result.messages.map((m) => [m.range[0], m.range[1], m.ruleId]) });
}
const bytes = files.reduce((n, f) => n + Buffer.byteLength(f.content), 0);
const minSeconds = Number(minSecondsText);
const start = process.hrtime.bigint();
const cpuStart = process.cpuUsage();
let passes = 0;
let seconds = 0;
do {
  for (const f of files) await lint(f);
  passes += 1;
  seconds = Number(process.hrtime.bigint() - start) / 1e9;
} while (seconds < minSeconds);
const cpu = process.cpuUsage(cpuStart);
const cpuSeconds = (cpu.user + cpu.system) / 1e6;
writeFileSync(findingsPath, findings.map((f) => JSON.stringify(f)).join("\n") + "\n");
console.log(
  JSON.stringify({
    tool: "secretlint",
    items: files.length,
    bytes,
    passes,
    seconds: Number(seconds.toFixed(3)),
    items_per_second: Number(((files.length * passes) / seconds).toFixed(1)),
    mb_per_second: Number(((bytes * passes) / seconds / 1e6).toFixed(3)),
    cpu_seconds: Number(cpuSeconds.toFixed(3)),
    cpu_mb_per_second: Number(((bytes * passes) / cpuSeconds / 1e6).toFixed(3)),
  }),
);
