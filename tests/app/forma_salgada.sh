#!/bin/bash
# `Veltramond --hash-senha` reads one password from standard input and prints
# only its salted form, a fresh salt each time; with nothing to read, or an
# empty line, it fails. A password given on the command line is refused with
# a message and no window opens.
set -u
programa="$1"
casa=$(mktemp -d)
trap 'rm -rf "$casa"' EXIT
export HOME="$casa" XDG_CONFIG_HOME="$casa/.config" QT_QPA_PLATFORM=offscreen
padrao='^pbkdf2:sha256:[0-9]+:[0-9a-f]{32}:[0-9a-f]{64}$'
um=$(printf 'segredo 1\n' | timeout 60 "$programa" --hash-senha 2>/dev/null) || { echo "failed: $?"; exit 1; }
dois=$(printf 'segredo 1' | timeout 60 "$programa" --hash-senha 2>/dev/null) || { echo "failed without a line end"; exit 1; }
[[ "$um" =~ $padrao ]] || { echo "not the salted form: $um"; exit 1; }
[[ "$dois" =~ $padrao ]] || { echo "not the salted form: $dois"; exit 1; }
[[ "$um" != "$dois" ]] || { echo "the same salt twice"; exit 1; }
[[ "$um" != *segredo* ]] || { echo "the password was printed"; exit 1; }
tres=$(printf 'segredo 1\r\n' | timeout 60 "$programa" --hash-senha 2>/dev/null) || { echo "failed with CR LF"; exit 1; }
[[ "$tres" =~ $padrao ]] || { echo "not the salted form with CR LF: $tres"; exit 1; }

# Nothing, or an empty line in any line-end form: no salted form of the empty
# password, a reason on standard error, a failure.
for entrada in '' '\n' '\r\n' '\r' '\n\n' '\nsegredo\n'; do
    saida=$(printf "$entrada" | timeout 60 "$programa" --hash-senha 2>"$casa/erro")
    codigo=$?
    [[ $codigo -ne 0 && $codigo -ne 124 ]] || { echo "input '$entrada' taken as a password ($codigo)"; exit 1; }
    [[ -z "$saida" ]] || { echo "input '$entrada' printed: $saida"; exit 1; }
    [[ -s "$casa/erro" ]] || { echo "input '$entrada': nothing said on standard error"; exit 1; }
done

# The password as an argument, however placed: refused at once (a window
# would still be running at the time limit), said on standard error, never
# printed back.
for args in '--hash-senha segredo-2' '--hash-senha=segredo-2' 'segredo-2 --hash-senha' '--hash-senha --hash-senha'; do
    # shellcheck disable=SC2086
    saida=$(timeout 20 "$programa" $args </dev/null 2>"$casa/erro")
    codigo=$?
    [[ $codigo -ne 0 && $codigo -ne 124 ]] || { echo "'$args': not refused ($codigo)"; exit 1; }
    [[ -z "$saida" ]] || { echo "'$args' printed: $saida"; exit 1; }
    [[ -s "$casa/erro" ]] || { echo "'$args': nothing said on standard error"; exit 1; }
    ! grep -q 'segredo-2' "$casa/erro" || { echo "'$args': the password was echoed"; exit 1; }
    ! grep -q 'app\.hash_senha' "$casa/erro" || { echo "'$args': a key instead of its text"; exit 1; }
done
echo ok
