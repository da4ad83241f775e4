#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
# Makes the program's sounds with sox and espeak-ng:
#   assets/sounds/Default.wav  the built-in default sound, a short bell-like ding
#   assets/sounds/Hand.wav     the built-in stop alert, a low falling two-tone
#   content/sounds/*.wav       the spoken Russian cues that lie beside the program
# Usage: make_sounds.sh [ASSET_SOUNDS_DIR [CUE_DIR]]
# Every sox call runs with -D (no dither): dither is random noise, and without it a rerun gives
# the same bytes, so the committed files only change when this script does.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
assets=${1:-$top/assets/sounds}
cues=${2:-$top/content/sounds}
mkdir -p "$assets" "$cues"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

out=(-r 22050 -b 16 -c 1 -e signed-integer)

calc() { LC_ALL=C awk "BEGIN { printf \"%.6f\", $1 }"; }

# tone FILE SECONDS WAVE FREQ VOLUME: one partial that strikes at once and dies away.
tone() {
    sox -D -n "${out[@]}" "$1" synth "$2" "$3" "$4" vol "$5" \
        fade l 0.004 "$2" "$(calc "$2 - 0.006")"
}

# bell FILE FREQ SECONDS: a struck bell: the fundamental with an octave and an inharmonic
# partial above it, the higher ones dying faster.
bell() {
    local f=$2 len=$3
    tone "$work/p1.wav" "$len" sine "$f" 0.6
    tone "$work/p2.wav" "$(calc "$len * 0.6")" sine "$(calc "$f * 2.0")" 0.22
    tone "$work/p3.wav" "$(calc "$len * 0.35")" sine "$(calc "$f * 2.76")" 0.1
    sox -D -m "$work/p1.wav" "$work/p2.wav" "$work/p3.wav" "${out[@]}" "$1"
}

# Default: one bright ding on C6.
bell "$work/ding.wav" 1046.5 0.32
sox -D "$work/ding.wav" "${out[@]}" "$assets/Default.wav" norm -3

# Hand: G4 falling to D4, triangle waves for a little body on small speakers.
sox -D -n "${out[@]}" "$work/h1.wav" synth 0.14 triangle 392 fade q 0.006 0.14 0.03
sox -D -n "${out[@]}" "$work/h2.wav" synth 0.17 triangle 294 fade q 0.006 0.17 0.07
sox -D "$work/h1.wav" "$work/h2.wav" "${out[@]}" "$assets/Hand.wav" lowpass 2400 norm -3

# chime FILE SECONDS FREQ...: bells struck one after another, each ringing on under the next.
chime() {
    local file=$1 len=$2 step=0.11 i=0 parts=()
    shift 2
    for f in "$@"; do
        bell "$work/c$i.wav" "$f" "$len"
        sox -D "$work/c$i.wav" "${out[@]}" "$work/cp$i.wav" pad "$(calc "$i * $step")"
        parts+=("$work/cp$i.wav")
        i=$((i + 1))
    done
    if [ ${#parts[@]} -gt 1 ]; then
        sox -D -m "${parts[@]}" "${out[@]}" "$file" norm -6
    else
        sox -D "${parts[0]}" "${out[@]}" "$file" norm -6
    fi
}

# speak FILE TEXT: the Russian voice, trimmed of its silences, warmed and given a little room.
speak() {
    espeak-ng -v ru -s 150 -p 52 -a 160 -w "$work/raw.wav" "$2"
    sox -D "$work/raw.wav" "${out[@]}" "$1" \
        silence 1 0.02 0.4% reverse silence 1 0.02 0.4% reverse \
        gain -6 highpass 90 equalizer 3000 1.2q 2 pad 0.02 0.22 reverb 22 50 55 100 8 norm -1
}

# cue NAME TEXT [before|after CHIME-FREQ...]: a spoken cue with an optional chime before or
# after the words, faded at both ends.
cue() {
    local name=$1 text=$2 where=${3:-}
    speak "$work/voice.wav" "$text"
    if [ -z "$where" ]; then
        cp "$work/voice.wav" "$work/mixed.wav"
    else
        shift 3
        chime "$work/chime.wav" 0.45 "$@"
        local chime_len voice_len
        chime_len=$(soxi -D "$work/chime.wav")
        voice_len=$(soxi -D "$work/voice.wav")
        if [ "$where" = before ]; then
            # The words come in while the chime still rings.
            sox -D "$work/voice.wav" "${out[@]}" "$work/v.wav" pad "$(calc "$chime_len - 0.2")"
            sox -D -m "$work/chime.wav" "$work/v.wav" "${out[@]}" "$work/mixed.wav"
        else
            sox -D "$work/chime.wav" "${out[@]}" "$work/c.wav" pad "$(calc "$voice_len - 0.15")"
            sox -D -m "$work/voice.wav" "$work/c.wav" "${out[@]}" "$work/mixed.wav"
        fi
    fi
    sox -D "$work/mixed.wav" "${out[@]}" "$cues/$name" norm -1 fade q 0.005 -0 0.06
}

# The chimes rise for a greeting and fall for a farewell: C6 E6 G6, and G5 E5 C5.
cue hello.wav "Здравствуйте!" before 1046.5 1318.5 1568.0
cue goodby.wav "До свидания!" after 784.0 659.3 523.3
cue Yes1.wav "О программе"
cue Auto1.wav "Настройка"
cue Im1.wav "Автор" before 1568.0 2093.0
