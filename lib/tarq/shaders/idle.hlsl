// Keeps the GPU queue awake between workloads; does nothing.
[numthreads(1, 1, 1)]
void CSMain() {
}
