# The two everyday commands: `make run` and `make test`. `make bench` runs the benchmarks.
.PHONY: all deps release debug run test bench fuzz clean package format

all: release

deps:
	@scripts/install-deps.sh

release: deps
	@[ -f build/release/CMakeCache.txt ] || cmake --preset release >/dev/null
	@cmake --build --preset release -- --quiet

debug: deps
	@[ -f build/debug/CMakeCache.txt ] || cmake --preset debug >/dev/null
	@cmake --build --preset debug -- --quiet

run: release
	@scripts/run.sh

test:
	@scripts/test.sh

bench: release
	@scripts/bench.sh

fuzz: deps
	@scripts/fuzz.sh

package: deps
	@scripts/package.sh

# Formats the C++ sources with the repository's .clang-format.
format:
	@scripts/format.sh

clean:
	rm -rf build
