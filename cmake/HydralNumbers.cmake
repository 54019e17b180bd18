# Results must be bit-identical on every compiler and in every build of the model (the program, the
# Python module, the web page): no fused multiply-add, no fast-math.
add_compile_options(-ffp-contract=off -fno-fast-math)
