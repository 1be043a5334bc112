#!/bin/sh
# The desktop offers to run this file when the book's disc is inserted: it starts Setup from
# the disc's root.
exec "$(dirname "$0")/Setup"
