#!/bin/bash
# `Veltramond --hash-senha` reads one password from standard input and prints
# only its salted form, a fresh salt each time; with nothing to read it fails.
set -u
programa="$1"
padrao='^pbkdf2:sha256:[0-9]+:[0-9a-f]{32}:[0-9a-f]{64}$'
um=$(printf 'segredo 1\n' | timeout 60 "$programa" --hash-senha 2>/dev/null) || { echo "failed: $?"; exit 1; }
dois=$(printf 'segredo 1' | timeout 60 "$programa" --hash-senha 2>/dev/null) || { echo "failed without a line end"; exit 1; }
[[ "$um" =~ $padrao ]] || { echo "not the salted form: $um"; exit 1; }
[[ "$dois" =~ $padrao ]] || { echo "not the salted form: $dois"; exit 1; }
[[ "$um" != "$dois" ]] || { echo "the same salt twice"; exit 1; }
[[ "$um" != *segredo* ]] || { echo "the password was printed"; exit 1; }
if printf '' | timeout 60 "$programa" --hash-senha >/dev/null 2>&1; then
    echo "an empty input was taken as a password"
    exit 1
fi
echo ok
