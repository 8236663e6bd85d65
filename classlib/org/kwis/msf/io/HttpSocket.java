package org.kwis.msf.io;

import java.io.IOException;

// An HTTP/1.0 exchange ("http://host[:port][/path]"): method, request properties and the
// body (the output stream) are set first; the first question about the response sends the
// request, and the input stream then reads the response's body.
public interface HttpSocket extends Socket {
    String GET = "GET";
    String POST = "POST";
    String HEAD = "HEAD";

    int HTTP_OK = 200;
    int HTTP_CREATED = 201;
    int HTTP_NO_CONTENT = 204;
    int HTTP_MOVED_PERM = 301;
    int HTTP_MOVED_TEMP = 302;
    int HTTP_NOT_MODIFIED = 304;
    int HTTP_BAD_REQUEST = 400;
    int HTTP_FORBIDDEN = 403;
    int HTTP_NOT_FOUND = 404;
    int HTTP_INTERNAL_ERROR = 500;

    String getURL();

    String getProtocol();

    String getHost();

    int getPort();

    String getFile();

    String getRequestMethod();

    void setRequestMethod(String method) throws IOException;

    String getRequestProperty(String key);

    void setRequestProperty(String key, String value) throws IOException;

    int getResponseCode() throws IOException;

    String getResponseMessage() throws IOException;

    // The value of the response header of that name (the values of repeated headers joined
    // by ", "), null when there is none.
    String getHeaderField(String name) throws IOException;

    String getHeaderField(int n) throws IOException;

    String getHeaderFieldKey(int n) throws IOException;

    // Content-Length (-1 absent), Content-Type and Content-Encoding (null absent).
    int getLength() throws IOException;

    String getType() throws IOException;

    String getEncoding() throws IOException;
}
