# Thin wrapper over the CMake presets: `make run` and `make test` are the whole set-up.
JOBS := $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build run test sanitize fuzz install clean

all: build

build:
	cmake --preset default
	cmake --build --preset default --parallel $(JOBS)

# Builds the program alone and runs it on the shipped sample list in a scratch folder, so that
# NAMES.TXT lands in build/run.
run:
	cmake --preset program
	cmake --build --preset program --parallel $(JOBS)
	mkdir -p build/run
	cp data/KELDO.DAT build/run/KELDO.DAT
	cd build/run && ../program/keldo

test:
	bash .ci/install-packages
	$(MAKE) build
	ctest --preset default --parallel $(JOBS)

sanitize:
	bash .ci/install-packages
	cmake --preset sanitize
	cmake --build --preset sanitize --parallel $(JOBS)
	ctest --preset sanitize --parallel $(JOBS)

# The libFuzzer targets, built with clang, each run for about a minute (FUZZ_SECONDS to change it).
fuzz:
	bash .ci/install-packages
	bash .ci/fuzz

# The prefix is fixed when the build is configured: the program and its man page name the
# installed sample list by it.
PREFIX ?= /usr/local

install:
	cmake --preset program -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build --preset program --parallel $(JOBS)
	cmake --install build/program

clean:
	rm -rf build
