# A test that cannot run here says why and is counted as skipped.
echo "skipped: $1"
exit 77
