package org.stylizetamro;

import java.lang.annotation.Native;

/**
 * A call the library refused, with its status code and the library's own reason for it. Nothing was
 * written when this is thrown: the frame and the stylizer are as they were.
 */
public final class StylizerException extends RuntimeException {
  private static final long serialVersionUID = 1L;

  // The library's status codes. The JNI glue checks at compile time that each equals its C twin.
  @Native public static final int NOT_INITIALISED = -1;
  @Native public static final int NULL_FRAME = -2;
  @Native public static final int SIZE_MISMATCH = -3;
  @Native public static final int BAD_STYLE = -4;
  @Native public static final int NO_MEMORY = -5;
  @Native public static final int BAD_SIZE = -6;
  @Native public static final int BAD_STRIDE = -7;
  @Native public static final int BAD_PIXEL_STRIDE = -8;
  @Native public static final int BUFFER_TOO_SMALL = -9;
  @Native public static final int OVERLAP = -10;
  @Native public static final int BAD_OPTIONS = -11;

  private final int status;

  StylizerException(int status, String reason) {
    super(reason + " (status " + status + ")");
    this.status = status;
  }

  /** The library's status code, one of the constants of this class. */
  public int status() {
    return status;
  }
}
