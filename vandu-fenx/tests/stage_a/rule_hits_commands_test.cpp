#include "stage_a/rule_hits_commands.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* text;
  bool commands;
};

// Sessions and scripts of several shells, as they are copied from a
// terminal, a README or a wiki; one command alone is a value to run.
TEST(CommandLines, ShellsSessionsAndScripts) {
  const Case cases[] = {
      {"git checkout -b fix/login\ngit add -p\ngit commit -m \"Fix the login loop\"\ngit push -u origin "
       "fix/login",
       true},
      {"find . -name '*.log' -mtime +7 -print0 | xargs -0 rm -f", true},
      {"sudo apt-get update && sudo apt-get install -y build-essential cmake", true},
      {"cd build && cmake .. && make -j3", true},
      {"for i in 1 2 3; do echo $i; done", true},
      {"curl -s -X POST https://httpbin.org/post \\\n  -H 'Content-Type: application/json' \\\n  -d '{\"a\": "
       "1}' | jq .json",
       true},
      {"kubectl -n prod get pods -l app=web -o wide\nkubectl -n prod logs deploy/web --since=1h", true},
      {"npm install\nnpm run build", true},
      {"cargo build --release\n./target/release/app --help", true},
      {"brew install ffmpeg\nbrew upgrade", true},
      {"python3 -m venv .venv\nsource .venv/bin/activate\npip install -r requirements.txt", true},
      {"if [ -f \"$HOME/.bashrc\" ]; then\n  . \"$HOME/.bashrc\"\nfi\nexport PATH=\"$HOME/bin:$PATH\"", true},
      {"while read -r line; do\n  echo \"$line\"\ndone < input.txt", true},
      {"# set up the tools\nexport GOPATH=$HOME/go\ngo install golang.org/x/tools/gopls@latest", true},
      {"$ ls -la\ntotal 8\ndrwxr-xr-x 2 ana ana 4096 Mar  3 10:00 .\n$ pwd\n/home/ana", true},
      {"ana@box:~/src$ make test\nok\nana@box:~/src$ make install", true},
      {"#!/bin/sh\ncase \"$1\" in\n  start) run ;;\nesac", true},
      {"#!/usr/bin/env python3\nprint('hi')", true},
      // PowerShell and the Windows command processor.
      {"Get-ChildItem -Path C:\\Logs -Filter *.log -Recurse |\n    Where-Object { $_.Length -gt 1MB } |\n"
       "    Remove-Item -Force",
       true},
      {"$env:Path += \";C:\\Tools\\bin\"\nWrite-Host \"Path updated\"", true},
      {"PS C:\\Users\\ana> Get-Process | Sort-Object CPU -Descending", true},
      {"@echo off\nset SRC=C:\\Projects\\site\nxcopy \"%SRC%\\dist\" \"D:\\Backup\" /E /I /Y\nif errorlevel "
       "1 "
       "echo Copy failed",
       true},
      {"@echo off\necho Building\ncall build.bat", true},
      // A script's own functions are called as programs are.
      {"backup() {\n  tar -czf \"backup-$(date +%F).tar.gz\" \"$1\"\n}\nbackup ~/Documents", true},
      {"function deploy {\n  git pull && make\n}\ndeploy", true},
      {"$files = Get-ChildItem -Path . -Filter *.tmp\nforeach ($f in $files) { Remove-Item $f.FullName }",
       true},
      {"backup the photos\nbackup() is a function", false},
      // One command: a value.
      {"git push --force-with-lease origin main", false},
      {"npm install --save-dev typescript", false},
      {"docker run -d --name pg -p 5432:5432 postgres:16", false},
      {"$ docker ps", false},
      {"#!/bin/sh", false},
      // Prose, chat and lists that begin with a command's word.
      {"git is great for teams\ngit push failed again lol", false},
      {"make sure you call me\nfind the keys please", false},
      {"cat food is on the list\nsort the mail", false},
      {"sudo make me a sandwich\nls", false},
      {"Set-Up instructions\nPush-Ups 3x10", false},
      {"echo chamber\ntop 10 movies", false},
      {"brew coffee at 7\nsnap peas 500g", false},
      {"If you have time, for the record, do it\ndone", false},
      {"for what it's worth\ndone", false},
      {"cd player broken\nkill the lights", false},
      // Prose words in capitals or with their closing punctuation; options,
      // numbers and long words beside them are no prose.
      {"docker ps\ndocker ps -a Please!", false},
      {"npm run build\nnpm run THE", false},
      {"git log -n 5 --oneline\ngit show HEAD~1 --stat --format=fuller", true},
      {"ssh -p 2222 deploy@example.net\nscp -P 2222 notes.tar.gz deploy@example.net:/srv", true},
      {"APP_ENV=production\nDB_PORT=5432", false},
      {"~/projects/site/index.html\n/etc/hosts", false},
      {"node v20.11.1\nnpm 10.2.4", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(fenx::is_command_lines(c.text), c.commands) << c.text;
}

}  // namespace
