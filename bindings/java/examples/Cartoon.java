import java.io.BufferedInputStream;
import java.io.BufferedOutputStream;
import java.io.ByteArrayOutputStream;
import java.io.DataInputStream;
import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.ByteBuffer;
import java.nio.charset.StandardCharsets;
import org.stylizetamro.Planes;
import org.stylizetamro.Stylizer;

/** Stylizes an 8-bit 4:2:0 Y4M clip frame by frame in style 3: Cartoon IN.y4m OUT.y4m */
public final class Cartoon {
  public static void main(String[] args) throws IOException {
    if (args.length != 2) {
      System.err.println("usage: Cartoon IN.y4m OUT.y4m");
      System.exit(2);
    }
    try (DataInputStream in =
             new DataInputStream(new BufferedInputStream(new FileInputStream(args[0])));
         OutputStream out = new BufferedOutputStream(new FileOutputStream(args[1]))) {
      String header = line(in); // YUV4MPEG2 W320 H240 F10:1 ...
      int width = 0;
      int height = 0;
      for (String field : header.split(" ")) {
        if (field.startsWith("W")) width = Integer.parseInt(field.substring(1));
        if (field.startsWith("H")) height = Integer.parseInt(field.substring(1));
      }
      out.write((header + "\n").getBytes(StandardCharsets.US_ASCII));
      // I420: the luma plane, then U and V planes of ceil(width / 2) x ceil(height / 2) samples.
      byte[] frame = new byte[width * height + 2 * ((width + 1) / 2) * ((height + 1) / 2)];
      // The stylizer works on direct buffers where they lie, without copying them.
      ByteBuffer buffer = ByteBuffer.allocateDirect(frame.length);
      int frames = 0;
      try (Stylizer stylizer = new Stylizer(width, height)) {
        for (String mark = line(in); mark != null; mark = line(in)) { // "FRAME" before each frame
          in.readFully(frame);
          buffer.clear();
          buffer.put(frame).flip();
          stylizer.process(Planes.i420(buffer, width, height), 3); // in place, style 3
          buffer.get(frame);
          out.write("FRAME\n".getBytes(StandardCharsets.US_ASCII));
          out.write(frame);
          frames++;
        }
      }
      System.out.println(args[1] + ": " + frames + " frames of " + width + " x " + height);
    }
  }

  /** One line without its newline, or null at the end of the stream. */
  private static String line(InputStream in) throws IOException {
    ByteArrayOutputStream bytes = new ByteArrayOutputStream();
    for (int c = in.read(); c != '\n'; c = in.read()) {
      if (c < 0) return bytes.size() == 0 ? null : bytes.toString("US-ASCII");
      bytes.write(c);
    }
    return bytes.toString("US-ASCII");
  }
}
