#!/bin/sh
# Runs every fuzz target for a few seconds: make test's smoke run of the readers of
# untrusted files. Seeds are small cuts (the first 2 KB) of the reference files and our own
# fixtures, and inputs are capped at 4 KB, so that each reader sees thousands of inputs a
# second instead of a hundred whole site files.
#   fuzz/run-smoke.sh BUILD_DIR SECONDS
set -eu
build=$1
seconds=$2
root=$(cd "$(dirname "$0")/.." && pwd)
data=$root/tests/data

seed_dirs() {
    case $1 in
        heidelberg) echo "$data/reference/heidelberg $data/formats" ;;
        tucson | tucson_chronology) echo "$data/reference/tucson $data/formats" ;;
        tridas) echo "$data/reference/tridas $data/formats/tridas" ;;
        catras) echo "$data/reference/catras" ;;
        windendro) echo "$data/reference/windendro" ;;
        hemmenhofen) echo "$data/formats/hemmenhofen" ;;
        raw) echo "$data/formats/raw" ;;
        vdaq) echo "$data/formats/vdaq" ;;
        xlsx | xls) echo "$data/formats/spreadsheet" ;;
        projectfile) echo "$data/projects" ;;
        rtf) echo "$data/notes" ;;
        qrv | qrv4 | companionlink) echo "$data/formats/qrv" ;;
    esac
}

for target in heidelberg tucson tucson_chronology tridas catras windendro hemmenhofen raw \
        vdaq xlsx xls projectfile rtf qrv qrv4 companionlink; do
    seeds=$build/seeds-$target
    corpus=$build/corpus-$target
    rm -rf "$seeds" "$corpus"
    mkdir -p "$seeds" "$corpus"
    # A cut of a workbook is no workbook: those are seeded whole, with room to grow.
    cut=2048 max_len=4096
    case $target in xlsx | xls) cut=16384 max_len=16384 ;; esac
    for dir in $(seed_dirs $target); do
        for f in "$dir"/*; do
            [ -f "$f" ] || continue
            head -c $cut "$f" > "$seeds/$(basename "$f")"
        done
    done
    # The .xlsx target packs other input as a sheet and its shared strings (split at NUL);
    # the .xls target puts other input into a container as the workbook stream (seeded by
    # oak-stream.biff, the stream of oak.xls).
    if [ $target = xlsx ]; then
        printf '%s\0%s' '<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c
            r="B1"><f>A1</f><v>2.5</v></c><c t="inlineStr"><is><r><t>x</t></r></is></c></row>
            </sheetData></worksheet>' '<sst><si><t>a</t></si></sst>' > "$seeds/cells"
    fi
    log=$build/fuzz-$target.log
    if ! "$build/fuzz/fuzz_$target" "$corpus" "$seeds" -max_total_time="$seconds" \
            -max_len=$max_len -artifact_prefix="$build/" > "$log" 2>&1; then
        tail -40 "$log"
        exit 1
    fi
    runs=$(grep -o 'Done [0-9]* runs' "$log" | grep -o '[0-9]*')
    echo "fuzz $target: $runs inputs in ${seconds} s, no crash"
done
