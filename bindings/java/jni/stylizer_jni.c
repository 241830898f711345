/* JNI glue of org.stylizetamro.Stylizer: Java's buffers and arrays to the context API, and back a
 * status code. It never calls into Java, so code shrinkers need keep no names beyond the natives.
 */
#include <jni.h>
#include <stdint.h>
#include <stdlib.h>

#include "org_stylizetamro_Stylizer.h"
#include "org_stylizetamro_StylizerException.h"
#include "stylizeTamro/context.h"

/* The Java constants are copies of the C ones; a mismatch fails the build here. */
#define STY_SAME(java, c) typedef char sty_same_##c[(java) == (c) ? 1 : -1]
STY_SAME(org_stylizetamro_StylizerException_NOT_INITIALISED, STY_ERR_NOT_INITIALISED);
STY_SAME(org_stylizetamro_StylizerException_NULL_FRAME, STY_ERR_NULL_FRAME);
STY_SAME(org_stylizetamro_StylizerException_SIZE_MISMATCH, STY_ERR_SIZE_MISMATCH);
STY_SAME(org_stylizetamro_StylizerException_BAD_STYLE, STY_ERR_BAD_STYLE);
STY_SAME(org_stylizetamro_StylizerException_NO_MEMORY, STY_ERR_NO_MEMORY);
STY_SAME(org_stylizetamro_StylizerException_BAD_SIZE, STY_ERR_BAD_SIZE);
STY_SAME(org_stylizetamro_StylizerException_BAD_STRIDE, STY_ERR_BAD_STRIDE);
STY_SAME(org_stylizetamro_StylizerException_BAD_PIXEL_STRIDE, STY_ERR_BAD_PIXEL_STRIDE);
STY_SAME(org_stylizetamro_StylizerException_BUFFER_TOO_SMALL, STY_ERR_BUFFER_TOO_SMALL);
STY_SAME(org_stylizetamro_StylizerException_OVERLAP, STY_ERR_OVERLAP);
STY_SAME(org_stylizetamro_StylizerException_BAD_OPTIONS, STY_ERR_BAD_OPTIONS);
STY_SAME(org_stylizetamro_Stylizer_STYLE_COUNT, STY_STYLE_COUNT);
STY_SAME(org_stylizetamro_Stylizer_MAX_THREADS, STY_MAX_THREADS);

static StyContext* context_of(jlong handle) { return (StyContext*)(intptr_t)handle; }

/* Bytes of one packed 4:2:0 frame, chroma planes of ceil(width / 2) x ceil(height / 2) samples.
 * The context's size passed the library's limit, so this fits. */
static size_t frame_bytes(jint width, jint height) {
  return (size_t)width * (size_t)height +
         2 * (((size_t)width + 1) / 2) * (((size_t)height + 1) / 2);
}

JNIEXPORT jlong JNICALL Java_org_stylizetamro_Stylizer_nativeCreate(JNIEnv* env, jclass cls,
                                                                    jint width, jint height,
                                                                    jint threads, jboolean steady,
                                                                    jboolean refine,
                                                                    jintArray status_out) {
  StyOptions options;
  int status = STY_OK;
  StyContext* context;
  jint reported;
  (void)cls;
  sty_options_init(&options);
  options.threads = threads;
  options.steady = steady ? 1 : 0;
  options.refine = refine ? 1 : 0;
  context = sty_create(width, height, &options, &status);
  reported = status;
  (*env)->SetIntArrayRegion(env, status_out, 0, 1, &reported);
  return (jlong)(intptr_t)context;
}

/* The bytes [offset, offset + length) of a direct buffer, or NULL when the buffer is not direct or
 * the range is not inside it (Java passes position and remaining, so it always is). */
static uint8_t* plane_bytes(JNIEnv* env, jobject buffer, jint offset, jint length) {
  uint8_t* base = (uint8_t*)(*env)->GetDirectBufferAddress(env, buffer);
  jlong capacity = (*env)->GetDirectBufferCapacity(env, buffer);
  if (base == NULL || offset < 0 || length < 0 || (jlong)offset + length > capacity) return NULL;
  return base + offset;
}

/* Describes one picture; NULL planes make sty_process refuse it with STY_ERR_NULL_FRAME. */
static StyImage image_of(JNIEnv* env, jint width, jint height, jint y_stride, jint uv_stride,
                         jint uv_pixel_stride, jobject y, jint y_offset, jint y_length, jobject u,
                         jint u_offset, jint u_length, jobject v, jint v_offset, jint v_length) {
  StyImage image;
  image.width = width;
  image.height = height;
  image.y = plane_bytes(env, y, y_offset, y_length);
  image.u = plane_bytes(env, u, u_offset, u_length);
  image.v = plane_bytes(env, v, v_offset, v_length);
  image.y_stride = y_stride;
  image.uv_stride = uv_stride;
  image.uv_pixel_stride = uv_pixel_stride;
  /* Every length is stated, so a plane shorter than its strides need is refused, not overrun
   * (a length of 0 never reaches the library: see nativeProcess). */
  image.y_length = (size_t)y_length;
  image.u_length = (size_t)u_length;
  image.v_length = (size_t)v_length;
  return image;
}

JNIEXPORT jint JNICALL Java_org_stylizetamro_Stylizer_nativeProcess(
    JNIEnv* env, jclass cls, jlong context, jint style, jint in_width, jint in_height,
    jint in_y_stride, jint in_uv_stride, jint in_uv_pixel_stride, jobject in_y, jint in_y_offset,
    jint in_y_length, jobject in_u, jint in_u_offset, jint in_u_length, jobject in_v,
    jint in_v_offset, jint in_v_length, jint out_width, jint out_height, jint out_y_stride,
    jint out_uv_stride, jint out_uv_pixel_stride, jobject out_y, jint out_y_offset,
    jint out_y_length, jobject out_u, jint out_u_offset, jint out_u_length, jobject out_v,
    jint out_v_offset, jint out_v_length) {
  const StyImage input = image_of(env, in_width, in_height, in_y_stride, in_uv_stride,
                                  in_uv_pixel_stride, in_y, in_y_offset, in_y_length, in_u,
                                  in_u_offset, in_u_length, in_v, in_v_offset, in_v_length);
  const StyImage output = image_of(env, out_width, out_height, out_y_stride, out_uv_stride,
                                   out_uv_pixel_stride, out_y, out_y_offset, out_y_length, out_u,
                                   out_u_offset, out_u_length, out_v, out_v_offset, out_v_length);
  (void)cls;
  /* A length of 0 tells the library "not known"; here it is known, and no plane fits in it. */
  if (in_y_length == 0 || in_u_length == 0 || in_v_length == 0 || out_y_length == 0 ||
      out_u_length == 0 || out_v_length == 0) {
    return STY_ERR_BUFFER_TOO_SMALL;
  }
  return sty_process(context_of(context), &input, &output, style);
}

JNIEXPORT jlong JNICALL Java_org_stylizetamro_Stylizer_nativeAllocateFrame(JNIEnv* env, jclass cls,
                                                                           jint width,
                                                                           jint height) {
  (void)env;
  (void)cls;
  return (jlong)(intptr_t)malloc(frame_bytes(width, height));
}

/* The array goes through scratch, a native frame of the context's size, rather than a pinned
 * pointer: a frame takes milliseconds, and pinning an array that long holds off the collector of
 * every thread. The two copies cost little beside the frame itself (README, Java binding). */
JNIEXPORT jint JNICALL Java_org_stylizetamro_Stylizer_nativeProcessNv21(
    JNIEnv* env, jclass cls, jlong context, jlong scratch, jint style, jint width, jint height,
    jbyteArray input, jbyteArray output) {
  uint8_t* frame = (uint8_t*)(intptr_t)scratch;
  const size_t needed = frame_bytes(width, height);
  size_t length = needed;
  const size_t input_length = (size_t)(*env)->GetArrayLength(env, input);
  const size_t output_length = (size_t)(*env)->GetArrayLength(env, output);
  StyImage image;
  int status;
  (void)cls;
  /* Stating the shorter array's length lets the library refuse a short one with its own reason. */
  if (input_length < length) length = input_length;
  if (output_length < length) length = output_length;
  if (length == 0) return STY_ERR_BUFFER_TOO_SMALL; /* 0 would read as "length not known" */
  status = sty_image_packed(&image, frame, length, width, height, STY_LAYOUT_NV21);
  if (status != STY_OK) return status;
  (*env)->GetByteArrayRegion(env, input, 0, (jsize)length, (jbyte*)frame);
  status = sty_process(context_of(context), &image, &image, style);
  if (status == STY_OK) (*env)->SetByteArrayRegion(env, output, 0, (jsize)needed, (jbyte*)frame);
  return status;
}

JNIEXPORT void JNICALL Java_org_stylizetamro_Stylizer_nativeReset(JNIEnv* env, jclass cls,
                                                                  jlong context) {
  (void)env;
  (void)cls;
  sty_reset(context_of(context));
}

JNIEXPORT void JNICALL Java_org_stylizetamro_Stylizer_nativeDestroy(JNIEnv* env, jclass cls,
                                                                    jlong context, jlong scratch) {
  (void)env;
  (void)cls;
  sty_destroy(context_of(context));
  free((void*)(intptr_t)scratch);
}

JNIEXPORT jstring JNICALL Java_org_stylizetamro_Stylizer_nativeStatusText(JNIEnv* env, jclass cls,
                                                                          jint status) {
  (void)cls;
  return (*env)->NewStringUTF(env, sty_status_text(status));
}
