/* Symbol visibility and C linkage for the public headers. */
#ifndef STY_EXPORT_H_
#define STY_EXPORT_H_

/* The library is built with hidden visibility; only what carries STY_API is exported. */
#if defined(__GNUC__) || defined(__clang__)
#define STY_API __attribute__((visibility("default")))
#else
#define STY_API
#endif

#ifdef __cplusplus
#define STY_EXTERN_C_BEGIN extern "C" {
#define STY_EXTERN_C_END }
#else
#define STY_EXTERN_C_BEGIN
#define STY_EXTERN_C_END
#endif

#endif /* STY_EXPORT_H_ */
