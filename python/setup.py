"""Builds hydral._core with CMake from the model's own sources, with the project's numeric flags,
for the interpreter that runs the build (Debian's /usr/bin/python3)."""

import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = Path(__file__).resolve().parent


class CMakeBuild(build_ext):
    def build_extension(self, ext: Extension) -> None:
        build = Path(self.build_temp).resolve() / "cmake"
        target = Path(self.get_ext_fullpath(ext.name)).resolve()
        subprocess.run(
            [
                "cmake", "-S", str(HERE), "-B", str(build), "-G", "Ninja",
                "-DCMAKE_BUILD_TYPE=Release",
                # The optimisation of the program's own builds; the results do not depend on it.
                "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG",
                f"-DPython3_EXECUTABLE={sys.executable}",
            ],
            check=True,
        )
        # As many jobs as CMAKE_BUILD_PARALLEL_LEVEL allows, else the build tool's own choice.
        subprocess.run(["cmake", "--build", str(build), "--target", "_core"], check=True)
        built = next((build / "hydral").glob("_core*.so"))
        target.parent.mkdir(parents=True, exist_ok=True)
        self.copy_file(str(built), str(target))


setup(ext_modules=[Extension("hydral._core", sources=[])], cmdclass={"build_ext": CMakeBuild})
