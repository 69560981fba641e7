# fuzz: the libFuzzer targets (ROTULIX_FUZZ=ON, clang).
