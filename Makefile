# Thin wrapper over the CMake presets: `make run` and `make test` are the whole set-up.
JOBS := $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build run test sanitize clean

all: build

build:
	cmake --preset default
	cmake --build --preset default --parallel $(JOBS)

# Runs KELDO on the shipped sample list in a scratch folder, so NAMES.TXT lands in build/run.
run: build
	mkdir -p build/run
	cp data/KELDO.DAT build/run/KELDO.DAT
	cd build/run && ../default/keldo

test: build
	ctest --preset default --parallel $(JOBS)

sanitize:
	cmake --preset sanitize
	cmake --build --preset sanitize --parallel $(JOBS)
	ctest --preset sanitize --parallel $(JOBS)

clean:
	rm -rf build
