#!/usr/bin/env bash
# Runs the main job on built-in samples.
set -euo pipefail
build=${1:-build}
fenx="$build/vandu-fenx/fenx"

echo "== fenx --help"
"$fenx" --help

# The demo never touches the network and never reads the user's models.
demo_home=$(mktemp -d)
trap 'rm -rf "$demo_home"' EXIT
export VANDU_FENX_HOME="$demo_home"

for sample in \
  "https://example.com/docs/getting-started?ref=demo" \
  "token = ghp_aB3dE5fG7hJ9kL1mN3pQ5rS7tU9vW1xY3z5Q" \
  "Contact me at jane.doe@example.com or +1 (555) 123-4567" \
  $'import os\ndef main():\n    print(os.getcwd())'; do
  echo
  echo "== fenx classify --no-ml --compact --text $(printf '%q' "$sample")"
  "$fenx" classify --no-ml --compact --text "$sample"
done

echo
echo "== fenx classify --no-ml --serve (two requests)"
printf '%s\n' '{"text":"Your verification code is 123456"}' '{"kind":"string","text":"2024-01-15"}' |
  "$fenx" classify --no-ml --serve

# Files as a user drops them on the program: a PDF, a Word document and a
# screenshot, classified without the learned stages.
samples="$demo_home/samples"
/usr/bin/python3 "$(dirname "$0")/demo_samples.py" "$samples"
for sample in invoice.pdf minutes.docx screenshot.png; do
  echo
  echo "== fenx classify --no-ml --compact $sample"
  "$fenx" classify --no-ml --compact "$samples/$sample"
done
echo
echo "== fenx eval --no-ml (a small labeled sample corpus)"
"$fenx" eval --no-ml "$(dirname "$0")/../vandu-fenx/tests/data/eval_sample/manifest.json"


# vandu over a sample vault made here, in a private folder.
vandu="$build/vandu-cli/vandu"
export VANDU_APP_DIR="$demo_home/app"
export HOME="$demo_home/home"
mkdir -p "$VANDU_APP_DIR" "$HOME"
sqlite3 "$VANDU_APP_DIR/vandus.db" < vandu-cli/assets/sample-vault-schema.sql

run() {
  echo
  echo "== vandu $*"
  "$vandu" "$@"
}
run add "Roof repair quote: 4,200 EUR, contractor Acme" --title "Roof quote" --tag renovation
run add "SELECT id, title FROM notes WHERE archived = 0;" --tag sql --tag work
run add "Remember to renew the passport before March" --tag personal
run status
run search roof
run list
run search --tag work
run --json search passport
run promote "$("$vandu" -q search roof)"
run list --vault
run tags
