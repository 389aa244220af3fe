#!/bin/sh
# Draws the loader program's picture through ARB programs on the host alone and through the NV
# extensions under the launcher, and compares the two pixel by pixel.
# Usage: check_loader.sh PROGRAM NVEMU_RUN
set -eu
program=$1
launcher=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$program" reference "$scratch/reference.rgba"
"$launcher" "$program" layer "$scratch/layer.rgba"
"$program" compare "$scratch/reference.rgba" "$scratch/layer.rgba"
