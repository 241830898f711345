// Runs of equal labels: the scalar reference of the row kernel, its table, and the band records.
#include "segment/label_runs.h"

#include "base/cpu.h"
#include "base/kernel_table.h"

namespace sty::segment {

int32_t record_runs_row_c(const int32_t* labels, const uint8_t* bytes, int32_t count,
                          uint32_t* heads, int32_t* sums) {
  int32_t runs = 0;
  for (int32_t i = 0; i < count; ++runs) {
    const int32_t label = labels[i];
    const int32_t start = i;
    uint32_t s0 = 0, s1 = 0, s2 = 0;
    do {
      const uint8_t* pixel = bytes + 3 * i;
      s0 += pixel[0];
      s1 += pixel[1];
      s2 += pixel[2];
      ++i;
    } while (i < count && labels[i] == label);
    store_run(heads, sums, runs, label, i - start, s0, s1, s2);
  }
  return runs;
}

void init_label_run_kernels(LabelRunKernels* k, uint32_t cpu_flags) {
  k->record_runs_row = record_runs_row_c;
#if STY_HAVE_AVX2
  if (cpu_flags & kCpuAvx2) init_label_run_kernels_avx2(k);
#endif
#if STY_HAVE_NEON
  if (cpu_flags & kCpuNeon) init_label_run_kernels_neon(k);
#endif
  (void)cpu_flags;
}

const LabelRunKernels& label_run_kernels() {
  return KernelTable<LabelRunKernels, init_label_run_kernels>::get();
}

BandRuns band_runs(SegmentationModel* seg, int64_t first_pixel, int64_t end_pixel) {
  return {seg->integral + first_pixel,
          seg->bestDistance + first_pixel,
          (end_pixel - first_pixel) / 3,
          0,
          end_pixel,
          end_pixel};
}

bool record_runs(const int32_t* labels, const uint8_t* bytes, int64_t i, int64_t end,
                 BandRuns* runs) {
  if (runs->capacity - runs->count < end - i) {
    runs->resume = i;
    return false;
  }
  runs->count += label_run_kernels().record_runs_row(
      labels + i, bytes + 3 * i, static_cast<int32_t>(end - i), runs->heads + 2 * runs->count,
      runs->sums + 3 * runs->count);
  return true;
}

}  // namespace sty::segment
