// The test programs under node: GoogleTest's sharding variables (ctest's MF_CTEST_SHARDS runs,
// tests/CMakeLists.txt) reach the module's environment, which otherwise holds only its defaults.
Module['preRun'] = (Module['preRun'] || []).concat([function () {
  for (const name of ['GTEST_TOTAL_SHARDS', 'GTEST_SHARD_INDEX']) {
    if (process.env[name] !== undefined) ENV[name] = process.env[name];
  }
}]);
