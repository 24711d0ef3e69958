# Sourced by the tools that make the sample data, from the repository's root:
# the same script gives the same bytes on every run, so a file remade without
# a change does not show as changed.
# ImageMagick stamps its pictures with this time rather than the clock's.
export SOURCE_DATE_EPOCH=1700000000
# sox seeds its dither (and any noise) from a fixed number rather than anew.
sox() { command sox -R "$@"; }
