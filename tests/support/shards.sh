# Sourced by the runners that test another build: runs the end-to-end suite
# in shards, one per core, since emulation makes each run slow.
#   run_shards E2E_TESTS_BINARY LOG_DIR    (returns 1 when a shard failed)
run_shards() {
  local e2e=$1 logs=$2 shards i failed=0
  shards=$(nproc)
  local pids=()
  for ((i = 0; i < shards; i++)); do
    GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i "$e2e" >"$logs/e2e-shard-$i.log" 2>&1 &
    pids+=($!)
  done
  for ((i = 0; i < shards; i++)); do
    if ! wait "${pids[$i]}"; then
      failed=1
      cat "$logs/e2e-shard-$i.log"
    fi
    grep -hE '^\[  (PASSED|FAILED|SKIPPED) ' "$logs/e2e-shard-$i.log" | sed "s/^/shard $i: /"
  done
  return "$failed"
}
